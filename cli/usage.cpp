#include "cli/usage.h"

namespace krt::cli {

const SubcommandUsage SubcommandUsages[7] = {
    {"generate", "FOLDER",
     "fills every race cluster with its planets (the window's Generate, answered with OK)"},
    {"report", "FOLDER",
     "renumbers the planets at random and writes the report file, the game name with \".rep\"\n"
     "      (the window's Report)"},
    {"render", "FOLDER --png FILE [--scale N] [--marks]",
     "writes the map as the PNG picture the window saves, and no other file (--marks: with\n"
     "      the kind marks, race names and legend; --scale: pixels per light year, 1 to 20)"},
    {"replay", "JOURNAL --out DIR",
     "plays a journal (wKRT.journal) and writes the lists and every report it gives into DIR,\n"
     "      printing the SHA-256 of each file"},
    {"verify", "FOLDER",
     "plays FOLDER's journal and says whether the files there are what it gives, naming the\n"
     "      journal line where they part (exit status 1 when they do)"},
    {"check", "FOLDER",
     "prints the map check's findings, one a line; exit status 1 when one is an error\n"
     "      (the window's check page; writes nothing)"},
    {"balance", "FOLDER [--csv FILE]",
     "prints the fairness table of the races; --csv also writes it to FILE as UTF-8 CSV\n"
     "      (writes nothing else)"},
};

const std::string& UsageText() {
    static const std::string text = [] {
        // The synopsis: every command with its arguments, one form a line.
        std::string t;
        for (const SubcommandUsage& c : SubcommandUsages) {
            t += t.empty() ? "Usage:" : "      ";
            t += " wkrt-cli ";
            t += c.name;
            t += ' ';
            t += c.arguments;
            t += '\n';
        }
        t += "       wkrt-cli --help\n"
             "\n"
             "Runs one command of wKRT over a game folder, the folder that holds the "
             "game's \"!CL.txt\",\n"
             "\"!PL.txt\" and \"wKRT.ini\". The files are read as the program reads "
             "them when it starts\n"
             "and written as it writes them when it closes after the command; each "
             "file is replaced\n"
             "whole, and nothing is written outside the folder. check and balance "
             "only read them.\n"
             "\n"
             "Commands:\n";
        for (const SubcommandUsage& c : SubcommandUsages) {
            t += "  ";
            t += c.name;
            t += ' ';
            t += c.arguments;
            t += "\n      ";
            t += c.summary;
            t += '\n';
        }
        t += "\n"
             "Exit status: 0 done, 1 failed (the message names the file) or, for check, an "
             "error\nfound on the map, 2 a wrong command line.";
        return t;
    }();
    return text;
}

bool IsHelpOption(std::string_view argument) {
    return argument == "--help" || argument == "-h";
}

} // namespace krt::cli
