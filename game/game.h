#pragma once

// The game model: the map's two lists, the two working areas of Generate and Report, the
// parameters every command reads and the run's random source, with one function per command.
// The window and the command-line tool both drive it: they put the values of the moment into
// `params`, call the command and show or save what it leaves. It reads and writes no file and
// shows no box; file bytes come in and go out as values.
//
// Every command passes through one place first (the command hook), with the values it is about
// to read, before it changes anything; so a snapshot taken there is the state before the
// command, and a record made there is enough to run the command again.

#include "game/parameters.h"
#include "generator/random.h"
#include "layout/race_layout.h"
#include "text/line_list.h"
#include "view/draw_surface.h"
#include "view/map_editing.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace krt {

/// A list file as it was found when the game was loaded.
struct ListFile {
    enum class State { Missing, Read, Unreadable };
    State state = State::Missing;
    /// The file's bytes when Read.
    std::string bytes;
    /// Their lines (LinesFromBytes), when the reader has split them already; else empty, and
    /// the load splits the bytes.
    LineList lines = {};
};

/// The file at which a load stopped.
enum class LoadStop { None, ClusterFile, PlanetFile };

/// What a redraw did.
struct Redrawn {
    /// The surface holds a new picture (false: map size 0 or below, or too large a bitmap).
    bool drawn = false;
    /// The drawing wrote at least one cluster line back changed (trimmed or emptied).
    bool clustersChanged = false;
};

/// What Generate leaves for the caller to show.
struct Generated {
    std::int32_t races = 0;
    Redrawn redrawn;
    /// The run would have made more than MaxGeneratedPlanets planets (`planets` of them) and
    /// did not start: nothing changed.
    bool refused = false;
    std::int64_t planets = 0;
};

/// The report file the Report command assembled.
struct GameReport {
    /// False when there was nothing to report (no planets, or no race): nothing changed.
    bool assembled = false;
    /// ReportFileName of the game name: the file is this stem followed by ".rep".
    std::string fileStem;
    /// The report text, the memo's lines (shared with it): the file holds each followed by
    /// CR LF (LinesToBytes).
    LineList memo;
};

/// The two list files' bytes as a save writes them.
struct ListBytes {
    std::string clusters; // "!CL.txt"
    std::string planets;  // "!PL.txt"
};

/// What an undo puts back: both lists, the random source and the race count.
struct Snapshot {
    LineList clusters;
    LineList planets;
    RandomState random;
    std::int32_t races = 0;

    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

/// The commands, as the hook names them.
enum class Command {
    Load,
    Redraw,
    Place,
    CoupleMode,
    ToggleStatus,
    DeleteCluster,
    DeletePlanet,
    NewMap,
    Generate,
    Report,
    ShowReportedPlanets,
    PlaceLayout,
};

/// One command as it starts: which one and every value it reads.
struct CommandRecord {
    Command command = Command::Redraw;
    /// The parameters as the command reads them; for Load the settings it was given, as given.
    GameParameters params;
    /// Place: the pixel clicked.
    int x = 0, y = 0;
    /// ToggleStatus, DeleteCluster, DeletePlanet: the selected line (-1 for none).
    int line = -1;
    /// Load: the two list files.
    const ListFile* clusterFile = nullptr;
    const ListFile* planetFile = nullptr;
    /// PlaceLayout: the cluster lines it appends (like the files, valid while the hook runs).
    const LineList* lines = nullptr;
};

class Game {
  public:
    LineList clusters; // the cluster list, LB_Cl
    LineList planets;  // the planet list, LB_Pl
    LineList memo;     // Generate's scratch list and Report's report text, Memo1
    LineList work;     // Report's work list, ListBox2
    GameParameters params;
    /// 0 when a game starts; drawn by placing single planets, Generate and Report.
    RandomState random;

    /// Called at the start of every command, before it changes anything. One hook at a time;
    /// an empty function removes it.
    using CommandHook = std::function<void(const CommandRecord&)>;
    void setCommandHook(CommandHook hook) { hook_ = std::move(hook); }
    /// Called when a command returns, whichever way, with the command's name: the state it
    /// leaves is then final (the caller's own showing of it aside). One hook at a time.
    using CommandEndHook = std::function<void(Command)>;
    void setCommandEndHook(CommandEndHook hook) { endHook_ = std::move(hook); }

    /// Runs while any command redraws a large map, after every DrawStep clusters and planets,
    /// so that the caller's window can keep answering; the caller must not change the game
    /// from it. An empty function removes it.
    void setDrawEvents(std::function<void()> events) { drawEvents_ = std::move(events); }

    /// The start-up: empties the cluster list and fills it from its file, then the planet list
    /// likewise (a missing file gives an empty list), then takes the stored settings with the
    /// scale brought into its range. Stops at the first list file that is Unreadable, leaving
    /// the later lists and all parameters as they were. The random source is not touched.
    LoadStop load(const ListFile& clusterFile, const ListFile& planetFile, const Settings& stored);

    /// Both lists as file bytes. The settings to save are `params` as Settings. A pure read: a
    /// save passes no command hook, the caller writes the files.
    ListBytes save() const;

    /// The refresh button and every redraw of the commands below: DrawMap from the parameters
    /// and both lists. When it shows clusters it writes every cluster line back trimmed and
    /// empties unusable ones. A scale below 1 is set to 1 in params.pixPerYe.
    Redrawn redraw(DrawSurface& surface);

    /// A click at pixel (x, y) of the map, by params.mode: a race or empty cluster, or a single
    /// planet of params.kindEntry (drawing its values and name from `random`), drawn at once
    /// onto the surface; nothing else is redrawn.
    Placed place(DrawSurface& surface, int x, int y);

    /// The race layout's OK: lays out `options` beside the cluster list as it stands, on the map
    /// size and cluster radius of `params`, and when that succeeds appends the lines as one
    /// command (appendLayout). A layout that cannot be made changes nothing and is no command:
    /// the result's message says why. The random source is not touched.
    LayoutResult placeLayout(DrawSurface& surface, const LayoutOptions& options);
    /// Appends `lines` to the cluster list as one command and draws their circles onto the
    /// surface as DrawMap draws them; nothing else is redrawn. What placeLayout runs, and what
    /// the journal's replay of a layout runs.
    void appendLayout(DrawSurface& surface, const LineList& lines);

    /// A new placing mode was chosen: a cluster mode sets the view to clusters alone and
    /// redraws, unless the view already shows them. Nothing (no value) otherwise.
    std::optional<Redrawn> coupleMode(DrawSurface& surface);

    /// Turns over the status of cluster line `selected` and redraws; nothing when no line is
    /// selected (outside [0, count)).
    std::optional<Redrawn> toggleStatus(DrawSurface& surface, int selected);
    /// Deletes cluster line `selected` and redraws; nothing when no line is selected.
    std::optional<Redrawn> deleteCluster(DrawSurface& surface, int selected);
    /// Deletes planet line `selected` and redraws; nothing when no line is selected.
    std::optional<Redrawn> deletePlanet(DrawSurface& surface, int selected);

    /// Empties both lists and redraws (after the caller's confirmation).
    Redrawn newMap(DrawSurface& surface);

    /// Generate, after the caller's confirmation: the race count becomes 0, the seven counts
    /// and the radius are read once, the planet list is rebuilt cluster by cluster (the memo
    /// holding the last cluster's lines), the race count is set, the view switches to all and
    /// the map is redrawn. `events` runs after every generated cluster; the caller must not
    /// change the game from it. A run that would make more than MaxGeneratedPlanets planets is
    /// refused before anything happens (no command hook either): Generated::refused.
    Generated generate(DrawSurface& surface, const std::function<void()>& events);
    /// The planets Generate would make with the lists and parameters as they are.
    std::int64_t planetsToGenerate() const;

    /// Report, up to the file: shuffles, sorts and renumbers the planet list, writes the
    /// report text into the memo and leaves the uninhabited planets in the work list. `events`
    /// runs wherever the window may repaint. Nothing changes when the planet list is empty or
    /// the race count is not above 0.
    GameReport report(const std::function<void()>& events);
    /// The step after the report file was saved: the view switches to the planets and the map
    /// is redrawn. Not called when the save failed.
    Redrawn showReportedPlanets(DrawSurface& surface);

    /// The state an undo returns to.
    Snapshot snapshot() const;
    /// Puts the lists, the random source and the race count back; nothing is redrawn.
    void restore(const Snapshot& snapshot);

  private:
    /// Calls the end hook when the command returns.
    class Ending {
      public:
        Ending(const Game& game, Command command) : game_(game), command_(command) {}
        ~Ending() {
            if (game_.endHook_)
                game_.endHook_(command_);
        }
        Ending(const Ending&) = delete;
        Ending& operator=(const Ending&) = delete;

      private:
        const Game& game_;
        Command command_;
    };
    [[nodiscard]] Ending enter(CommandRecord record) const;
    Redrawn draw(DrawSurface& surface);

    CommandHook hook_;
    CommandEndHook endHook_;
    std::function<void()> drawEvents_;
};

} // namespace krt
