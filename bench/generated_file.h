#pragma once

// Output files in GENERATE's line format ("label  ddd" CR LF, whole years),
// written by the benchmarks into a temporary folder of their own, which goes
// when the benchmark ends.

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace kelvodrum::bench {

// A file written, with what a reader must find in it.
struct GeneratedFile {
    std::string path;
    std::int64_t bytes = 0;
    std::int64_t entries = 0;
    std::int64_t hits = 0;
};

// Which draws the lines carry.
enum class Draws {
    random,   // a fixed pseudo-random sequence: about one hit in 1337 entries
    allHits,  // every line "911  911": the hit list's worst case
    noHits,   // never the label: the report is the same short one for every size
};

// The 365 day labels, month * 100 + day.
inline std::vector<int> dayLabels() {
    const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::vector<int> labels;
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= monthDays[month - 1]; ++day) labels.push_back(month * 100 + day);
    }
    return labels;
}

inline GeneratedFile writeGeneratedFile(const std::string& path, std::int64_t years, Draws draws) {
    GeneratedFile file{path};
    const std::vector<int> labels = dayLabels();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return file;
    std::string chunk;
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (std::int64_t year = 0; year < years; ++year) {
        for (const int label : labels) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            int draw = static_cast<int>((state >> 20) % 1000);
            if (draws == Draws::allHits) draw = 911;
            if (draws == Draws::noHits && draw == label) draw = (draw + 1) % 1000;
            const int shownLabel = draws == Draws::allHits ? 911 : label;
            char line[16];
            const int length = std::snprintf(line, sizeof line, "%d  %03d\r\n", shownLabel, draw);
            chunk.append(line, static_cast<std::size_t>(length));
            if (draw == shownLabel) ++file.hits;
        }
        if (chunk.size() >= (1u << 20)) {
            std::fwrite(chunk.data(), 1, chunk.size(), out);
            file.bytes += static_cast<std::int64_t>(chunk.size());
            chunk.clear();
        }
    }
    std::fwrite(chunk.data(), 1, chunk.size(), out);
    file.bytes += static_cast<std::int64_t>(chunk.size());
    file.entries = years * static_cast<std::int64_t>(labels.size());
    if (std::fclose(out) != 0) file.entries = -1;
    return file;
}

// A temporary folder, removed with everything in it when it goes.
class BenchFolder {
public:
    explicit BenchFolder(const char* prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~BenchFolder() {
        if (!path_.empty()) std::filesystem::remove_all(path_);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    bool ready() const { return !path_.empty(); }
    std::string path(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The median of some values.
inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace kelvodrum::bench
