/*
 * Runs the commands of the game model on the lists and parameters that Game holds, leaving the
 * list work itself to functions of the generator, report, view and layout code. A command calls
 * enter before it changes anything and keeps the returned Ending in a local, so the end hook runs
 * last, after any redraw and on every way out. Commands that need a whole new picture finish in
 * draw, which can itself change the scale and the cluster lines. Saving, counting planets, taking
 * a snapshot and restoring one pass no hook.
 */
#include "game/game.h"

#include "generator/cluster_generator.h"
#include "report/report_assembly.h"
#include "view/map_view.h"

namespace krt {

// Ending cannot be copied: the return value is built directly in the caller's `done`, so the end
// hook runs once, when the command's scope closes. If the command hook throws, no Ending exists
// yet and the end hook does not run.
Game::Ending Game::enter(CommandRecord record) const {
    const Command command = record.command;
    if (hook_)
        hook_(record);
    return Ending(*this, command);
}

LoadStop Game::load(const ListFile& clusterFile, const ListFile& planetFile,
                    const Settings& stored) {
    CommandRecord record{Command::Load, params};
    // Replaces just the Settings part of the copied parameters; what GameParameters adds to it
    // keeps its current value.
    static_cast<Settings&>(record.params) = stored;
    record.clusterFile = &clusterFile;
    record.planetFile = &planetFile;
    const Ending done = enter(std::move(record));

    // Cleared before the state is tested, so an unreadable cluster file leaves no clusters but the
    // old planets.
    clusters.clear();
    if (clusterFile.state == ListFile::State::Unreadable)
        return LoadStop::ClusterFile;
    auto linesOf = [](const ListFile& f) {
        return f.lines.empty() ? LinesFromBytes(f.bytes) : f.lines;
    };
    clusters = linesOf(clusterFile);
    planets.clear();
    if (planetFile.state == ListFile::State::Unreadable)
        return LoadStop::PlanetFile;
    planets = linesOf(planetFile);
    static_cast<Settings&>(params) = InControlRanges(stored);
    return LoadStop::None;
}

ListBytes Game::save() const {
    return {LinesToBytes(clusters), LinesToBytes(planets)};
}

Redrawn Game::draw(DrawSurface& surface) {
    const MapViewInputs in{params.gameSize, params.pixPerYe, params.gridSize, params.clasterSize,
                           params.show};
    const DrawMapResult r = DrawMap(surface, in, clusters, planets, drawEvents_);
    // Kept so that later clicks and appended circles use the scale this picture was drawn with.
    params.pixPerYe = r.scale;
    return {r.drawn, r.clustersChanged};
}

Redrawn Game::redraw(DrawSurface& surface) {
    const Ending done = enter({Command::Redraw, params});
    return draw(surface);
}

Placed Game::place(DrawSurface& surface, int x, int y) {
    const Ending done = enter({Command::Place, params, x, y});
    const PlaceInputs in{params.mode, params.pixPerYe, params.clasterSize, params.kindEntry};
    return PlaceByMode(random, surface, in, x, y, clusters, planets);
}

LayoutResult Game::placeLayout(DrawSurface& surface, const LayoutOptions& options) {
    // Runs before enter, so a layout that fails reaches neither hook.
    LayoutResult r = LayOutRaces(params.gameSize, params.clasterSize, clusters, options);
    if (r.ok)
        appendLayout(surface, r.lines);
    return r;
}

void Game::appendLayout(DrawSurface& surface, const LineList& lines) {
    CommandRecord record{Command::PlaceLayout, params};
    record.lines = &lines;
    const Ending done = enter(std::move(record));
    // Taken before the append, as the index of the first new line: with 5 clusters and 3 new
    // lines, drawing starts at index 5.
    const int from = clusters.count();
    clusters.append(lines);
    DrawClustersFrom(surface, params.pixPerYe, params.clasterSize, clusters, from);
}

std::optional<Redrawn> Game::coupleMode(DrawSurface& surface) {
    const Ending done = enter({Command::CoupleMode, params});
    if (!ModeCoupling(params.mode, params.show))
        return std::nullopt;
    params.show = ShowClusters;
    return draw(surface);
}

std::optional<Redrawn> Game::toggleStatus(DrawSurface& surface, int selected) {
    // The two zeros fill x and y, so that `selected` lands in the record's line. Both hooks run
    // even when the selection turns out to be invalid.
    const Ending done = enter({Command::ToggleStatus, params, 0, 0, selected});
    if (!ToggleStatus(clusters, selected))
        return std::nullopt;
    return draw(surface);
}

std::optional<Redrawn> Game::deleteCluster(DrawSurface& surface, int selected) {
    const Ending done = enter({Command::DeleteCluster, params, 0, 0, selected});
    if (!DeleteSelectedLine(clusters, selected))
        return std::nullopt;
    return draw(surface);
}

std::optional<Redrawn> Game::deletePlanet(DrawSurface& surface, int selected) {
    const Ending done = enter({Command::DeletePlanet, params, 0, 0, selected});
    if (!DeleteSelectedLine(planets, selected))
        return std::nullopt;
    return draw(surface);
}

Redrawn Game::newMap(DrawSurface& surface) {
    const Ending done = enter({Command::NewMap, params});
    clusters.clear();
    planets.clear();
    return draw(surface);
}

namespace {

// Used both for the count that may refuse a run and for the run itself, so the two cannot read
// different parameters.
GenerateParams GenerateParamsOf(const GameParameters& params) {
    GenerateParams p;
    p.hw = params.hw;
    p.dw = params.dw;
    p.super_ = params.super;
    p.big = params.big;
    p.normal = params.normal;
    p.rich = params.rich;
    p.trash = params.trash;
    p.radius = params.clasterSize;
    return p;
}

} // namespace

std::int64_t Game::planetsToGenerate() const {
    return PlanetsToGenerate(clusters, GenerateParamsOf(params));
}

Generated Game::generate(DrawSurface& surface, const std::function<void()>& events) {
    // The test is strict: a run of exactly MaxGeneratedPlanets goes ahead.
    if (const std::int64_t wanted = planetsToGenerate(); wanted > MaxGeneratedPlanets) {
        Generated refused;
        refused.races = params.races;
        refused.refused = true;
        refused.planets = wanted;
        return refused;
    }
    const Ending done = enter({Command::Generate, params});
    // After enter, so the hook still sees the old race count; `events` sees 0 until the run
    // returns.
    params.races = 0;
    const GenerateParams p = GenerateParamsOf(params);
    params.races = GeneratePlanets(random, clusters, p, planets, memo, events);
    params.show = ShowAll;
    return {params.races, draw(surface)};
}

GameReport Game::report(const std::function<void()>& events) {
    const Ending done = enter({Command::Report, params});
    const ReportInputs in{params.gameName, params.gameSize, params.races, params.hw, params.dw};
    GameReport r;
    if (!AssembleReport(random, in, planets, memo, work, events))
        return r;
    r.assembled = true;
    r.fileStem = ReportFileName(params.gameName);
    r.memo = memo;
    return r;
}

Redrawn Game::showReportedPlanets(DrawSurface& surface) {
    const Ending done = enter({Command::ShowReportedPlanets, params});
    params.show = ShowPlanets;
    return draw(surface);
}

// The memo, the work list and the other parameters are not part of it, so restore leaves them as
// they are.
Snapshot Game::snapshot() const {
    return {clusters, planets, random, params.races};
}

void Game::restore(const Snapshot& snapshot) {
    clusters = snapshot.clusters;
    planets = snapshot.planets;
    random = snapshot.random;
    params.races = snapshot.races;
}

} // namespace krt
