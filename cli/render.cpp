/*
 * Draws a game folder's map into a PNG file. RenderCommand parses its words first, then starts an
 * offscreen Qt application, loads the folder into a Game, renders from that and saves the picture.
 * Every step that fails prints one message and returns at once, so the closing "Ok." line means
 * the file was written. The game is never saved back, so changes made while loading stay in
 * memory.
 */
#include "cli/render.h"

#include "cli/game_folder.h"
#include "files/cp1251.h"
#include "game/parameters.h"
#include "picture/picture_export.h"
#include "view/map_index.h"

#include <QGuiApplication>

namespace krt::cli {

namespace {

// Converts to the local encoding, as a terminal expects, and ends the line.
void Print(std::FILE* to, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fputc('\n', to);
}

// For a wrong command line: the message, a pointer to --help and ExitUsage. Failed is for a
// well-formed command that could not be carried out.
int Usage(Streams io, const QString& text) {
    Print(io.err, QStringLiteral("wkrt-cli: ") + text);
    Print(io.err, QStringLiteral("Try 'wkrt-cli --help'."));
    return ExitUsage;
}

int Failed(Streams io, const QString& text) {
    Print(io.err, QStringLiteral("wkrt-cli: ") + text);
    return ExitFailed;
}

} // namespace

// The cheap checks of the command line come before QGuiApplication is built, so a usage error does
// not pay for its start.
int RenderCommand(const QStringList& args, Streams io) {
    QString folder, png;
    // Left empty without --scale, which later selects the scale stored in the folder's settings.
    std::optional<int> scale;
    bool marks = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--png") || a == QLatin1String("--scale")) {
            // Shared by both options that take a value; the value itself may start with '-'.
            if (i + 1 >= args.size())
                return Usage(io, QStringLiteral("%1 needs a value").arg(a));
            const QString value = args[++i];
            if (a == QLatin1String("--png")) {
                png = value;
                // --png is finished here; the lines below treat the value as a scale.
                continue;
            }
            bool ok = false;
            const int n = value.toInt(&ok);
            // Both ends of the range are allowed. toInt gives 0 with ok false for text or an
            // overflowing number, so ok has to be tested and not n alone.
            if (!ok || n < MinPixPerYe || n > MaxPixPerYe)
                return Usage(io, QStringLiteral("--scale takes a whole number from %1 to %2: %3")
                                     .arg(MinPixPerYe)
                                     .arg(MaxPixPerYe)
                                     .arg(value));
            scale = n;
        } else if (a == QLatin1String("--marks")) {
            marks = true;
        } else if (a.startsWith(QLatin1Char('-'))) {
            return Usage(io, QStringLiteral("unknown option: %1").arg(a));
        } else if (folder.isEmpty()) {
            folder = a;
        } else {
            return Usage(io, QStringLiteral("render takes one FOLDER"));
        }
    }
    if (folder.isEmpty())
        return Usage(io, QStringLiteral("render takes one FOLDER"));
    if (png.isEmpty())
        return Usage(io, QStringLiteral("render needs --png FILE"));
    if (!Cp1251Available())
        return Failed(io, QStringLiteral("the Windows-1251 text converter of Qt is not available "
                                         "(Qt was built without ICU), so the game's files cannot "
                                         "be read"));

    // The picture's text needs fonts, which come with a GUI application; the offscreen
    // platform gives them without a display, and the same ones as the window run offscreen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication takes argc by reference and keeps using argv, so both must outlive it;
    // static storage ensures that. The array ends in nullptr as main's does, outside the count.
    static int argc = 1;
    static char name[] = "wkrt-cli";
    static char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    GameFolder game(folder);
    Game model;
    // load redraws the game as part of the start-up and needs a surface for it; the picture itself
    // is drawn later by RenderPicture.
    NullSurface surface;
    if (Failure f = game.check())
        return Failed(io, *f);
    if (Failure f = game.load(model, surface))
        return Failed(io, *f);
    const GameParameters& p = model.params;
    // A --scale value replaces the stored one for this picture alone, since model.params is not
    // changed.
    const MapViewInputs in{p.gameSize, scale.value_or(p.pixPerYe), p.gridSize, p.clasterSize,
                           p.show};
    const Picture picture = RenderPicture(in, model.clusters, model.planets,
                                          marks ? PictureKind::Marked : PictureKind::Bitmap);
    // Both stops are handled before SavePicture, so an existing PNG is not replaced when there is
    // nothing to draw.
    if (picture.stop == Picture::Stop::NoMap)
        return Failed(io, QStringLiteral("the map size (GameSize in %1) is 0 or less: nothing to "
                                         "draw")
                              .arg(game.filePath(QStringLiteral("wKRT.ini"))));
    // The side is given for scale 1 because a map too large at the asked scale is drawn smaller
    // where possible; this stop means that even the smallest did not fit.
    if (picture.stop == Picture::Stop::TooLarge)
        return Failed(io, QStringLiteral("the map is %1 pixels even at scale 1, over the limit "
                                         "of %2: no picture written")
                              .arg(PictureSideText(in.mapSize, 1))
                              .arg(MaxMapSide()));
    if (Failure f = SavePicture(png, picture.image))
        return Failed(io, *f);
    // A reduced picture still counts as success. The note comes after the save, so it speaks of a
    // file that exists.
    if (picture.reduced())
        Print(io.out, QStringLiteral("At scale %1 the map is %2 pixels, over the limit of %3: "
                                     "drawn at scale %4.")
                          .arg(picture.askedScale)
                          .arg(PictureSideText(in.mapSize, picture.askedScale))
                          .arg(MaxMapSide())
                          .arg(picture.scale));
    Print(io.out, QStringLiteral("Ok. -> ") + png);
    return ExitDone;
}

} // namespace krt::cli
