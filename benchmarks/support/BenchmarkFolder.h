#pragma once
// The folder a benchmark writes its inputs and its programs' files to: the
// one its command line names, kept afterwards for a look at them, or else a
// new one in the temporary folder, removed when the benchmark ends, whether
// it succeeds, fails or throws.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace Orvalin::Benchmarks {

class BenchmarkFolder {
public:
    // `given` is the folder the command line names, or empty; `prefix`
    // begins the name of a new one.
    BenchmarkFolder(const std::string& given, const std::string& prefix)
    {
        if (!given.empty()) {
            m_path = given;
            std::filesystem::create_directories(m_path);
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder for the benchmark");
        m_path = pattern;
        m_own = true;
    }
    ~BenchmarkFolder()
    {
        std::error_code ignored;
        if (m_own)
            std::filesystem::remove_all(m_path, ignored);
    }
    BenchmarkFolder(const BenchmarkFolder&) = delete;
    BenchmarkFolder& operator=(const BenchmarkFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
    bool m_own = false;
};

}  // namespace Orvalin::Benchmarks
