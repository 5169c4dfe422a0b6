// Parsing and dumping a 16 MiB release catalog, a dense 15 MiB catalog, an object of 499,000
// members, a 64 KiB settings document and small record documents with korvel::Json,
// RapidJSON and nlohmann::json side by side, and the peak memory of a parse.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <malloc.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "core/json.h"

namespace {

// 216 bytes short of 16 MiB. It is a ceiling for catalogDocument, which rounds the share of each
// release down, so the text comes out a little smaller.
constexpr std::size_t kCatalogBytes = 16'777'000;
// The 7 values are the release object and its six members; the last 3 of the total are the root
// object, the format string and the releases array.
constexpr std::size_t kCatalogReleases = 60'000;  // 7 values each, 420,003 in all
// Releases with short notes and no padding, near the reader's limit of 500,000 values.
constexpr std::size_t kDenseBytes = 15'728'000;
constexpr std::size_t kDenseReleases = 62'000;  // 434,003 values
// With the root object this makes 499,001 values, also just under the reader's limit. The count
// must share no factor with the 7919 in wideDocument, or names would repeat.
constexpr std::size_t kWideMembers = 499'000;
constexpr std::size_t kSettingsBytes = 65'536;
constexpr std::size_t kRecordsPerDocument = 12;

// The benchmarks are registered with the addresses of these strings during static initialization,
// while they are still empty. main fills them before anything runs, and they must not change after
// that.
std::string gCatalog;
std::string gDense;
std::string gWide;
std::string gSettings;
std::string gRecords;

// A fixed sequence, so every run measures the same documents.
struct Sequence {
    // The state must start nonzero: shifts and xors of zero give zero for ever. Each builder
    // starts its own Sequence, so a change to one document leaves the others as they were.
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
};

// The words go into the JSON text verbatim, so quotes and backslashes are already escaped here.
// The set mixes plain ASCII, raw UTF-8 and three kinds of escape, so the parsers cannot simply
// copy every string.
const char* const kNoteWords[] = {
    "Fixes",  "the",     "editor", "crash",          "when",        "saving", "large",   "scenes;", "improves",
    "shader", "compile", "times",  "\\\"quoted\\\"", "caf\xC3\xA9", "\\n",    "\\u00e9", "physics",
};

// `releases` releases of equal length filling about `bytes`, their notes padded with spaces.
std::string catalogDocument(std::size_t bytes, std::size_t releases) {
    Sequence random;
    std::string text = R"({"format":"korvel-releases-v1","releases":[)";
    // The opening text is 43 bytes, so the 16 MiB catalog gets (16,777,000 - 43) / 60,000 = 279
    // bytes a release and the dense one 253. The fixed members must fit in that, or the releases
    // would differ in length.
    const std::size_t perRelease = (bytes - text.size()) / releases;
    for (std::size_t i = 0; i < releases; ++i) {
        // The digits of i are spread over three parts, so each version is unique: 12345 gives
        // 12.34.5, and as it divides by 3 it becomes 12.34.5-rc.4 in the preview channel.
        std::string version = fmt::format("{}.{}.{}", i / 1000, i / 10 % 100, i % 10);
        if (i % 3 == 0) version += fmt::format("-rc.{}", i % 7);
        std::string digest;
        // Four words of 16 zero-padded hex digits give the 64 characters of a SHA-256; it is the
        // digest of nothing.
        for (int word = 0; word < 4; ++word) digest += fmt::format("{:016x}", random.next());
        std::uint64_t size = random.next() % 4'000'000'000u;
        std::string release =
            fmt::format(R"({}{{"version":"{}","channel":"{}",)"
                        R"("url":"https://downloads.korvel.example/engine/{}/korvel-linux-x64.korvel-runtime",)"
                        R"("sha256":"{}","size":{},"notes":")",
                        i == 0 ? "" : ",", version, i % 3 == 0 ? "preview" : "stable", version, digest, size);
        for (;;) {
            std::string_view word = kNoteWords[random.next() % std::size(kNoteWords)];
            // The 3 bytes kept free are the space after the word and the closing quote and brace.
            // The first word that does not fit ends the notes, even where a shorter one would have
            // fitted.
            if (release.size() + word.size() + 3 > perRelease) break;
            release += word;
            release += ' ';
        }
        if (release.size() + 2 < perRelease) release.append(perRelease - 2 - release.size(), ' ');
        release += "\"}";
        text += release;
    }
    text += "]}";
    return text;
}

// One object of `members` members in no order, as a map from asset names to sizes is.
std::string wideDocument(std::size_t members) {
    Sequence random;
    std::string text = "{";
    for (std::size_t i = 0; i < members; ++i) {
        // Multiplying by a prime that does not divide `members` visits each number once, out of
        // order: 0, 7919, ... 498897 for i = 63, then 7816 for i = 64. The names are therefore
        // distinct but unsorted.
        text += fmt::format(R"({}"asset-{:06}":{})", i == 0 ? "" : ",", (i * 7919) % members, random.next() % 100000);
    }
    text += "}";
    return text;
}

// The settings document filling `bytes`, or holding at most `records` project records.
std::string settingsDocument(std::size_t bytes, std::size_t records) {
    Sequence random;
    // This part is plain text with single braces; the records below go through fmt::format, where
    // a literal brace is doubled. The projects array stays open until the tail closes it.
    std::string text = R"({"schema":1,"channel":"stable","telemetry":false,"window":{"width":1600,"height":900,)"
                       R"("maximized":true,"scale":{"ui":125,"fonts":[12,14,18]}},"editor":{"autosave":true,)"
                       R"("intervalSeconds":300,"theme":{"name":"Korvel Dark","accent":"#3f7fff"}},)"
                       R"("projects":[)";
    const std::string tail = "]}";
    for (std::size_t i = 0; i < records; ++i) {
        std::string name = fmt::format("Project {}{}", i, i % 5 == 0 ? " \xC3\xA9t\xC3\xA9" : "");
        std::string cloud = "null";
        if (i % 2 == 0) {
            cloud = fmt::format(R"({{"id":"0b6f3c1e-2d4a-4f8b-9c7d-{:012}","revision":{}}})", i, i * 3);
        }
        std::uint64_t folder = random.next() % 100000;
        std::uint64_t lastOpened = 1'700'000'000 + random.next() % 50'000'000;
        std::string record =
            fmt::format(R"({}{{"name":"{}","path":"/home/user/Korvel Projects/{}/{}","engine":"1.{}.0",)"
                        R"("favorite":{},"lastOpened":{},"tags":["game","3d","{}"],"cloud":{}}})",
                        i == 0 ? "" : ",", name, name, folder, i % 12, i % 4 == 0, lastOpened, i % 9, cloud);
        // The tail is counted before a record is accepted, so the finished document never exceeds
        // `bytes` and is never cut inside a record.
        if (text.size() + record.size() + tail.size() > bytes) break;
        text += record;
    }
    text += tail;
    return text;
}

void BM_KorvelParse(benchmark::State& state, const std::string* text) {
    // The parsed value is a temporary, so freeing it is part of the measured time, as it is for
    // the other two libraries.
    for (auto _ : state) benchmark::DoNotOptimize(korvel::Json::parse(*text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text->size()));
}

void BM_RapidJsonParse(benchmark::State& state, const std::string* text) {
    for (auto _ : state) {
        rapidjson::Document document;
        // RapidJSON does not check UTF-8 unless this flag asks for it, while nlohmann::json does;
        // without the flag it would be timed doing less work.
        document.Parse<rapidjson::kParseValidateEncodingFlag>(text->data(), text->size());
        // RapidJSON reports errors through the document instead of throwing. Nothing catches this
        // exception, so a refused document stops the run and is not timed as a fast parse.
        if (document.HasParseError()) throw std::runtime_error("RapidJSON refused the document");
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text->size()));
}

void BM_NlohmannParse(benchmark::State& state, const std::string* text) {
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(*text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text->size()));
}

// korvel::Json and nlohmann::json both dump to a fresh std::string.
template <typename Value>
void measureDump(benchmark::State& state, const Value& value) {
    // Throughput is counted on the text written, not on the text parsed; the two can differ in
    // length, for example where an escape is written back as raw UTF-8.
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out = value.dump();
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_KorvelDump(benchmark::State& state, const std::string* text) { measureDump(state, korvel::Json::parse(*text)); }

void BM_RapidJsonDump(benchmark::State& state, const std::string* text) {
    // Parsed once before the loop, so only the writing is timed.
    rapidjson::Document document;
    document.Parse<rapidjson::kParseValidateEncodingFlag>(text->data(), text->size());
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A new buffer each time matches the fresh string of the other libraries; a reused one
        // would keep its capacity and save the allocations.
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        bytes = buffer.GetSize();
        benchmark::DoNotOptimize(buffer.GetString());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_NlohmannDump(benchmark::State& state, const std::string* text) {
    measureDump(state, nlohmann::json::parse(*text));
}

// `field` chooses the figure: VmRSS is the current resident set, VmHWM its peak. From a line such
// as "VmHWM:  1234 kB", stoull skips the blanks, stops at the unit and yields 1234, returned as
// 1,263,616 bytes.
std::size_t peakResidentBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stoull(line.substr(line.find(':') + 1)) * 1024;
    }
    throw std::runtime_error("No memory figure in /proc/self/status");
}

// In a child, so the parse starts from the document alone: the peak resident set is reset,
// and the growth over the parse is what the parser held at its worst.
std::size_t parsePeakGrowth(const std::string& text) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("Cannot create a pipe");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("Cannot fork");
    if (pid == 0) {
        try {
            // Gives free heap pages back to the system. Otherwise the parse could reuse pages
            // already counted as resident, and the growth would come out too small.
            malloc_trim(0);
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5";
            // Closing flushes the stream, so a refused write shows in the check below. Without the
            // reset, the peak could date from before the parse.
            reset.close();
            if (!reset) _exit(1);
            std::size_t before = peakResidentBytes("VmRSS");
            korvel::Json value = korvel::Json::parse(text);
            std::size_t growth = peakResidentBytes("VmHWM") - before;
            ssize_t written = write(pipeEnds[1], &growth, sizeof growth);
            // The child leaves through _exit on every path: a normal exit would run the parent's
            // exit handlers and print its buffered output a second time, and an escaping exception
            // would carry on the benchmark run in the child.
            _exit(written == sizeof growth ? 0 : 1);
        } catch (...) {
            _exit(1);
        }
    }
    // The parent must drop its write end before reading; otherwise a child that died without
    // writing would leave the read waiting for ever instead of returning 0.
    close(pipeEnds[1]);
    std::size_t growth = 0;
    ssize_t got = read(pipeEnds[0], &growth, sizeof growth);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got != sizeof growth || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("The measuring child failed");
    }
    return growth;
}

void BM_KorvelParsePeakMemory(benchmark::State& state, const std::string* text) {
    std::size_t growth = 0;
    for (auto _ : state) growth = parsePeakGrowth(*text);
    state.counters["document_bytes"] = static_cast<double>(text->size());
    state.counters["peak_growth_bytes"] = static_cast<double>(growth);
    // The growth leaves out the document, which was resident before the parse: 2.0 means the
    // parser needed twice the text's size on top of it.
    state.counters["peak_to_document"] = static_cast<double>(growth) / text->size();
}
// One iteration is enough, as the result is a memory figure. Benchmarks run in registration order,
// so these fork before the timed ones have used the heap.
BENCHMARK_CAPTURE(BM_KorvelParsePeakMemory, catalog16MiB, &gCatalog)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KorvelParsePeakMemory, dense15MiB, &gDense)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KorvelParsePeakMemory, wide499k, &gWide)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_KorvelParse, catalog16MiB, &gCatalog)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RapidJsonParse, catalog16MiB, &gCatalog)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NlohmannParse, catalog16MiB, &gCatalog)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KorvelDump, catalog16MiB, &gCatalog)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RapidJsonDump, catalog16MiB, &gCatalog)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NlohmannDump, catalog16MiB, &gCatalog)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KorvelParse, dense15MiB, &gDense)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RapidJsonParse, dense15MiB, &gDense)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KorvelParse, wide499k, &gWide)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RapidJsonParse, wide499k, &gWide)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KorvelParse, settings64KiB, &gSettings)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RapidJsonParse, settings64KiB, &gSettings)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NlohmannParse, settings64KiB, &gSettings)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_KorvelDump, settings64KiB, &gSettings)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RapidJsonDump, settings64KiB, &gSettings)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NlohmannDump, settings64KiB, &gSettings)->Unit(benchmark::kMicrosecond);
// These documents are small, so the cost of each call weighs more; the items figure gives
// documents per second.
BENCHMARK_CAPTURE(BM_KorvelDump, records, &gRecords)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NlohmannDump, records, &gRecords)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Takes the library's own flags out of argv before the documents are built.
    benchmark::Initialize(&argc, argv);
    gCatalog = catalogDocument(kCatalogBytes, kCatalogReleases);
    gDense = catalogDocument(kDenseBytes, kDenseReleases);
    gWide = wideDocument(kWideMembers);
    // With no limit on records, the byte budget alone ends the document, less than one record
    // short of 64 KiB. The next call has the same budget but stops at 12 records, long before
    // reaching it.
    gSettings = settingsDocument(kSettingsBytes, SIZE_MAX);
    gRecords = settingsDocument(kSettingsBytes, kRecordsPerDocument);
    // Records the real sizes, since the builders stop short of the requested ones: the catalog has
    // 43 + 60,000 * 279 + 2 = 16,740,045 bytes. The context is printed as the run starts, so it
    // must be added before that.
    benchmark::AddCustomContext("catalog_bytes", std::to_string(gCatalog.size()));
    benchmark::AddCustomContext("dense_bytes", std::to_string(gDense.size()));
    benchmark::AddCustomContext("wide_bytes", std::to_string(gWide.size()));
    benchmark::AddCustomContext("settings_bytes", std::to_string(gSettings.size()));
    benchmark::AddCustomContext("records_bytes", std::to_string(gRecords.size()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
