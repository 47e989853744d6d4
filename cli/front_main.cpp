// wkrt-cli: answers --help at once and hands every other command line to the tool proper,
// wkrt-cli-tool, which links Qt. Loading Qt's forty-odd libraries takes longer than printing the
// usage, so the usage comes from this small program alone; the tool runs in this same process
// (exec), so its exit status, streams and signals are the command's own.

#include "cli/usage.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The folder of this program's real file (symbolic links resolved), ending in "/".
std::string OwnFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    const std::string file(path, static_cast<std::size_t>(n));
    return file.substr(0, file.rfind('/') + 1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && krt::cli::IsHelpOption(argv[1])) {
        std::fputs(krt::cli::UsageText().c_str(), stdout);
        std::fputc('\n', stdout);
        return 0;
    }
    // The tool lies beside this program in the build, and in the programs' folder once
    // installed; nothing from the environment chooses it.
    const std::string folder = OwnFolder();
    for (const char* place : {"", KRT_TOOL_FOLDER_FROM_BIN "/"}) {
        const std::string tool = folder + place + "wkrt-cli-tool";
        if (folder.empty() || ::access(tool.c_str(), X_OK) != 0)
            continue;
        ::execv(tool.c_str(), argv);
        std::fprintf(stderr, "wkrt-cli: cannot start %s: %s\n", tool.c_str(), std::strerror(errno));
        return 1;
    }
    std::fprintf(stderr, "wkrt-cli: the tool wkrt-cli-tool is missing beside %s\n",
                 folder.empty() ? "this program" : folder.c_str());
    return 1;
}
