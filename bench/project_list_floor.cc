// The floor of a project listing: a C-style program that makes exactly the system calls the
// listing's rules require on the fixture of bench/project_fixture.h, and nothing else: no text
// is parsed beyond the manifest's format, nothing is allocated per project, and every path is
// given whole. Run it interleaved with project_list_bench; per_project is comparable.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/project_fixture.h"

namespace {

char buffer[65538];

// open, fstat for the size, one read bounded by it, close: the limited reader on a small file.
long readWhole(const char* path, size_t limit) {
    const int file = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) return -1;
    struct stat info {};
    long got = -1;
    if (::fstat(file, &info) == 0 && S_ISREG(info.st_mode)) got = ::read(file, buffer, limit + 1);
    ::close(file);
    return got;
}

// Every entry's own status, and for depth 2 the entries of its sub-folders too.
long walk(int parent, const char* name, int depth) {
    const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return 0;
    alignas(struct dirent64) char records[16384];
    long newest = 0;
    for (long got; (got = ::getdents64(folder, records, sizeof records)) > 0;) {
        for (long at = 0; at < got;) {
            const auto* record = reinterpret_cast<const struct dirent64*>(records + at);
            at += record->d_reclen;
            if (std::strcmp(record->d_name, ".") == 0 || std::strcmp(record->d_name, "..") == 0) continue;
            struct stat info {};
            if (::fstatat(folder, record->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(info.st_mode)) continue;
            if (info.st_mtim.tv_sec > newest) newest = info.st_mtim.tv_sec;
            if (depth > 1 && S_ISDIR(info.st_mode)) {
                const long inner = walk(folder, record->d_name, depth - 1);
                if (inner > newest) newest = inner;
            }
        }
    }
    ::close(folder);
    return newest;
}

long readProject(const char* manifest, const char* dataKorvel, const char* originFile) {
    char path[4096];
    const char* slash = std::strrchr(manifest, '/');
    const int folderLength = static_cast<int>(slash - manifest);
    struct stat info {};
    // The folder test and the regular-file test share one status.
    if (::stat(manifest, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    const long head = readWhole(manifest, 65536);
    if (head < 0) return -1;
    buffer[head] = '\0';
    int format = 0;
    if (std::sscanf(buffer, "korvel-project %d", &format) != 1) return -1;
    std::snprintf(path, sizeof path, "%.*s/KorvelVersion.txt", folderLength, manifest);
    readWhole(path, 128);
    std::snprintf(path, sizeof path, "%.*s/.korvel/project.remote.json", folderLength, manifest);
    if (::stat(path, &info) == 0 && S_ISREG(info.st_mode)) {
        char folder[4096];
        std::snprintf(folder, sizeof folder, "%.*s/.korvel", folderLength, manifest);
        ::lstat(folder, &info);
        // The marker's own status answers its kind, link count and write time at once.
        ::lstat(path, &info);
        readWhole(path, 4096);
        // The server in force: its setting file, absent here.
        ::lstat(dataKorvel, &info);
        const int setting = ::open(originFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (setting >= 0) ::close(setting);
    }
    std::snprintf(path, sizeof path, "%.*s/Input.actions", folderLength, manifest);
    ::stat(path, &info);
    std::snprintf(path, sizeof path, "%.*s%s", folderLength, manifest, format >= 3 ? "/Assets" : "");
    const int base = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (base < 0) return 0;
    long newest = walk(base, "Scenes", 1);
    newest += walk(base, "Scripts", 1);
    if (format >= 3) newest += walk(base, "Materials", 2);
    ::close(base);
    return newest;
}

// The editor's folder: each folder of its path an ordinary local folder, then its Projects
// folder's sub-folders and its recent list.
void editorSource(const std::string& editor) {
    struct stat info {};
    struct statfs volume {};
    ::stat(editor.c_str(), &info);
    ::statfs(editor.c_str(), &volume);
    for (std::size_t at = editor.find('/', 1); at != std::string::npos; at = editor.find('/', at + 1)) {
        ::lstat(editor.substr(0, at).c_str(), &info);
    }
    ::lstat(editor.c_str(), &info);
    const std::string projects = editor + "/Projects";
    ::lstat(projects.c_str(), &info);
    const int folder = ::open(projects.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        alignas(struct dirent64) char records[16384];
        for (long got; (got = ::getdents64(folder, records, sizeof records)) > 0;) {
            for (long at = 0; at < got;) {
                const auto* record = reinterpret_cast<const struct dirent64*>(records + at);
                at += record->d_reclen;
                if (record->d_name[0] != '.') ::fstatat(folder, record->d_name, &info, 0);
            }
        }
        ::close(folder);
    }
    const std::string recent = editor + "/recent.txt";
    ::lstat(recent.c_str(), &info);
    readWhole(recent.c_str(), 1048576);
}

void BM_ListingFloor(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bench::ProjectFixture fixture(count);
    const std::string editor = (fixture.root / "store" / "Editor").string();
    const std::string dataKorvel = (fixture.root / "data" / "Korvel").string();
    const std::string originFile = dataKorvel + "/CloudOrigin.txt";
    long checksum = 0;
    for (auto _ : state) {
        editorSource(editor);
        for (const bench::FixtureCandidate& candidate : fixture.candidates) {
            if (!candidate.hidden)
                checksum += readProject(candidate.manifest.c_str(), dataKorvel.c_str(), originFile.c_str());
        }
    }
    benchmark::DoNotOptimize(checksum);
    state.counters["per_project"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_ListingFloor)->ArgNames({"projects"})->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
