// The journal's own cost, without a window: a command's line made and handed to the buffer,
// the append of a buffer to the file, the size of the journal of a 1000-race game with 10000
// clicks, and its replay.
//
//   build/release/bench/journal_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only

#include "bench/race_cluster_grid.h"
#include "files/journal_file.h"
#include "files/text_file.h"
#include "game/journal.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

krt::CommandRecord PlaceRecord(int i) {
    krt::CommandRecord r{krt::Command::Place, {}};
    r.params.mode = krt::PlaceSinglePlanet;
    r.params.kindEntry = 4;
    r.x = 100 + i % 1000;
    r.y = 100 + i / 1000;
    return r;
}

// The line of one click made and kept for the next append.
void BM_RecordClick(benchmark::State& state) {
    std::string buffer;
    krt::JournalRecorder recorder(krt::Sha256Hex, nullptr,
                                  [&](std::string_view line, bool) { buffer += line; });
    krt::CommandRecord click = PlaceRecord(0);
    int i = 0;
    for (auto _ : state) {
        click.x = 100 + i++ % 1000;
        recorder.command(click);
        if (buffer.size() > (1 << 20))
            buffer.clear();
    }
}
BENCHMARK(BM_RecordClick);

// One append of the lines that waited (Arg lines of a click each) to a journal on the disk,
// synced to the disk as before the files the lines explain (the window's timer appends the
// lines of clicks without the sync).
void BM_AppendToFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    krt::WriteWholeFile(folder + "wKRT.journal", "");
    krt::JournalFile journal(folder);
    journal.open();
    krt::CommandRecord load{krt::Command::Load, {}};
    journal.recorder()->command(load);
    int i = 0;
    for (auto _ : state) {
        for (int n = 0; n < state.range(0); ++n)
            journal.recorder()->command(PlaceRecord(i++));
        journal.flush();
    }
}
BENCHMARK(BM_AppendToFile)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

/// The journal of a game of 1000 race clusters: the first run embeds the cluster list, Generate,
/// 10000 clicks that place planets or clusters, a Report, saves now and then, the close.
std::string BigGameJournal() {
    std::string journal = std::string(krt::JournalHeader) + "\r\n";
    krt::JournalRecorder recorder(krt::Sha256Hex, nullptr,
                                  [&](std::string_view line, bool) { journal += line; });
    krt::Game game;
    krt::NullSurface surface;
    game.setCommandHook([&](const krt::CommandRecord& r) { recorder.command(r); });
    krt::Settings stored;
    stored.gameSize = 1900;
    const std::string clusters = krt::LinesToBytes(krt::bench::RaceClusterGrid(1000));
    game.load({krt::ListFile::State::Read, clusters}, {}, stored);
    game.redraw(surface);
    game.generate(surface, {});
    for (int i = 0; i < 10000; ++i) {
        game.params.mode = i % 10 == 0 ? krt::PlaceEmptyCluster : krt::PlaceSinglePlanet;
        game.params.kindEntry = 1 + i % 7;
        game.place(surface, (i * 37) % 3800, (i * 91) % 3800);
        if (i % 1000 == 999)
            recorder.save(krt::JournalSave::All, game.params);
    }
    game.report({});
    recorder.close(game.params);
    return journal;
}

void BM_BigGameJournalSize(benchmark::State& state) {
    std::string journal;
    for (auto _ : state)
        journal = BigGameJournal();
    const std::size_t embedded = journal.find(" pl=") - journal.find("clbytes=");
    state.counters["bytes"] = static_cast<double>(journal.size());
    state.counters["embedded_bytes"] = static_cast<double>(embedded);
    state.counters["bytes_apart_from_embedded"] = static_cast<double>(journal.size() - embedded);
}
BENCHMARK(BM_BigGameJournalSize)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReplayBigGame(benchmark::State& state) {
    const std::string journal = BigGameJournal();
    for (auto _ : state) {
        krt::JournalReplay replay(krt::Sha256Hex);
        const krt::JournalReplayResult r = krt::ReplayJournal(journal, replay);
        if (r.error)
            state.SkipWithError(r.error->text.c_str());
        benchmark::DoNotOptimize(replay.planetFile().bytes.size());
    }
}
BENCHMARK(BM_ReplayBigGame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
