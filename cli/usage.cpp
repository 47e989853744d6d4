/*
 * Builds the text that --help prints from one constant table of command forms. UsageText goes over
 * the table twice, first for the synopsis with one form a line, then for the command list with the
 * summaries, and puts fixed text on the folder's files and the exit statuses around them.
 * CommandForms hands out the same table, so a command added there shows up in both places.
 */
#include "cli/usage.h"

namespace krt::cli {

namespace {

// The rows appear in the order they stand here. UsageText indents only the first line of a
// summary, so each further line has to carry its own six spaces after the "\n". A command without
// arguments has "" and not a null pointer, since the fields are appended to a std::string.
const CommandForm Forms[] = {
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
    {"verify", "FOLDER [--allow-absent]",
     "plays FOLDER's journal and says whether the files there are what it gives, naming the\n"
     "      journal line where they part, and checks the files against the manifest SHA256SUMS\n"
     "      of an unpacked archive (exit status 1 when they part or differ, or when a file the\n"
     "      journal wrote is absent; --allow-absent passes absent files by)"},
    {"check", "FOLDER",
     "prints the map check's findings, one a line; exit status 1 when one is an error\n"
     "      (the window's check page; writes nothing)"},
    {"balance", "FOLDER [--csv FILE] [--torus | --flat]",
     "prints the fairness table of the races; --csv also writes it to FILE as UTF-8 CSV\n"
     "      (writes nothing else); distances are straight lines within the map (--flat, the\n"
     "      default) or go the shorter way round the map's edges (--torus)"},
    {"place",
     "FOLDER --races N [--empty M] [--shape spread|lattice|ring] [--seed S] [--flat] "
     "[--no-margin]",
     "lays out N race clusters and M empty clusters evenly, appends them to the cluster list\n"
     "      and prints the nearest-rival figures with their ratio (the race layout, then a\n"
     "      close); distances go round the map's edges unless --flat, and centres keep a radius\n"
     "      inside the edge unless --no-margin; exit status 1 when they do not fit"},
    {"archive", "FOLDER --out FILE.zip",
     "writes the game's files (both lists, the settings, every report, the journal) and their\n"
     "      SHA-256 manifest SHA256SUMS into one zip file, replaced atomically (writes nothing\n"
     "      else; verify accepts the folder unpacked from it)"},
    {"games", "",
     "lists the known game folders, the latest changed first: the program folder's game, the\n"
     "      folders in the games folder and the recent ones, with name, size, races, planets"},
};

} // namespace

// The span looks at the static table and copies nothing, so it stays valid for the whole run.
std::span<const CommandForm> CommandForms() {
    return Forms;
}

std::string UsageText() {
    // Plain C++ over the table, no Qt: --help prints it before the tool starts anything. The
    // text is ASCII, the same bytes in any terminal encoding.
    std::string text;
    // The synopsis: every command with its arguments, one form a line, as the table has them.
    for (const CommandForm& c : Forms) {
        // "Usage:" is six characters wide, and so is the blank lead of the later lines, which puts
        // every "wkrt-cli" in the same column.
        std::string form = text.empty() ? "Usage:" : "      ";
        form += " wkrt-cli ";
        form += c.name;
        form += ' ';
        form += c.arguments;
        // For "games" the form is "       wkrt-cli games " at this point and loses its last blank.
        // The loop needs no test for an empty string because the program name stops it.
        while (form.back() == ' ') // a command without arguments
            form.pop_back();
        text += form + '\n';
    }
    text +=
        "       wkrt-cli --help\n"
        "\n"
        "Runs one command of wKRT over a game folder, the folder that holds the game's "
        "\"!CL.txt\",\n"
        "\"!PL.txt\" and \"wKRT.ini\". The files are read as the program reads them when it "
        "starts\n"
        "and written as it writes them when it closes after the command; each file is replaced\n"
        "whole, and nothing is written outside the folder. check and balance only read them.\n"
        "\n"
        "Commands:\n";
    for (const CommandForm& c : Forms) {
        text += "  ";
        text += c.name;
        text += ' ';
        text += c.arguments;
        text += "\n      ";
        text += c.summary;
        text += '\n';
    }
    // The text ends without "\n", so the caller that prints it adds the line end.
    text += "\n"
            "Exit status: 0 done, 1 failed (the message names the file or, for place, says why\n"
            "the clusters do not fit) or, for check, an error found on the map, 2 a wrong\n"
            "command line.";
    return text;
}

} // namespace krt::cli
