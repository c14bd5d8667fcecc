// Cost of listing a directory of 100,000 entries, beside a bare loop of
// readdir, fstatat and qsort over the same directory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "toolkit/dir_list.h"

namespace {

// Compares create_dir_list with a plain system-call loop over one shared directory of generated
// entries. The first benchmark to run builds the directory through big_dir() before its timed
// loop, and later ones reuse it. Both sides include freeing their results in the measured time.
const int ENTRIES = 100000;

// The directory, made once for the run and removed at its end.
struct BigDir {
    std::string path;
    BigDir() {
        const char *base = getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/velm-bench-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs the writable buffer of tmpl.
        path = mkdtemp(tmpl.data());
        char name[64];
        for (int i = 0; i < ENTRIES; i++) {
            // Every tenth entry a directory, the names in no sorted order.
            snprintf(name, sizeof name, "%s/e%08x%s", path.c_str(), unsigned(i * 2654435761u), i % 3 ? ".png" : ".txt");
            if (i % 10 == 0)
                mkdir(name, 0755);
            else
                close(open(name, O_CREAT | O_WRONLY, 0644));
        }
    }
    ~BigDir() {
        std::error_code ec;
        // The error_code form reports failures in ec instead of throwing, which matters inside a
        // destructor.
        std::filesystem::remove_all(path, ec);
    }
};

// The function-local static is built on the first call and destroyed at normal exit, so listing
// the benchmarks without running them creates no directory.
BigDir &big_dir() {
    static BigDir d;
    return d;
}

void BM_CreateDirList(benchmark::State &state) {
    const std::string &path = big_dir().path;
    for (auto _ : state) {
        dir_contents_struct c = create_dir_list(path.c_str());
        benchmark::DoNotOptimize(c.files);
        delete_dir_list(c.files);
        delete_dir_list(c.dirs);
    }
}
BENCHMARK(BM_CreateDirList)->Unit(benchmark::kMillisecond);

int by_name(const void *a, const void *b) {
    // qsort passes pointers to the array elements, which are themselves char pointers, hence the
    // extra dereference.
    return strcmp(*static_cast<char *const *>(a), *static_cast<char *const *>(b));
}

void BM_BareReaddirLoop(benchmark::State &state) {
    const std::string &path = big_dir().path;
    for (auto _ : state) {
        int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
        DIR *d = fdopendir(fd);
        size_t n = 0, cap = 1024;
        char **names = static_cast<char **>(malloc(cap * sizeof(char *)));
        while (struct dirent *e = readdir(d)) {
            struct stat st;
            if (fstatat(fd, e->d_name, &st, 0) != 0)
                continue;
            // Doubling from 1024 reaches 131,072 after seven steps, enough for the 100,000 entries
            // plus "." and "..", which this loop keeps.
            if (n == cap)
                names = static_cast<char **>(realloc(names, (cap *= 2) * sizeof(char *)));
            // The name is copied because a later readdir may overwrite the entry.
            names[n++] = strdup(e->d_name);
        }
        // Also closes fd, which the stream took over in fdopendir.
        closedir(d);
        qsort(names, n, sizeof(char *), by_name);
        benchmark::DoNotOptimize(names);
        for (size_t i = 0; i < n; i++)
            free(names[i]);
        free(names);
    }
}
BENCHMARK(BM_BareReaddirLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
