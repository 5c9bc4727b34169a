#pragma once
// Working copies of the files an import reads. A set file names its schema
// file by a path relative to itself, so the set file and the schema file are
// copied side by side into a folder of their own and read there.
//
// The copies live in the user's private temporary folder
// (CommonLib/PrivateTemporaryFolder.h), since another user could otherwise
// swap a copy between its writing and its reading. Each import makes a fresh
// folder inside it, so two runs of one user never share a copy.
#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Orvalin::KelCli {

// The copies of one import; they and their folder are removed when the object
// goes, whether the import succeeded or failed.
class ImportCopies {
public:
    // Makes the import's own folder inside the private temporary folder. The
    // copies end at a set cancel flag.
    explicit ImportCopies(const std::atomic<bool>& cancelFlag);
    ~ImportCopies();
    ImportCopies(const ImportCopies&) = delete;
    ImportCopies& operator=(const ImportCopies&) = delete;

    // Copies the file into the folder under `fileName`, replacing a copy of
    // that name, and returns the copy's path. A source that is missing or no
    // regular file fails at once as PlainFileReadTexts says
    // (CommonLib/FileAccess.h), any other failed copy with the file system's
    // error.
    std::wstring Copy(const std::wstring& source, const std::wstring& fileName);
    // Under the last component of the source's path.
    std::wstring Copy(const std::wstring& source);

    const std::filesystem::path& Folder() const { return m_folder; }

    // The text with every copy's path replaced by the path of the file it
    // copies: what the import says names the user's files, never the copies.
    std::string NameSources(std::string text) const;

    // Runs the work that reads the copies; a failure whose text names a copy
    // fails with that text naming the user's file instead.
    template <typename Work>
    auto ReadingCopies(Work&& work) const
    {
        try {
            return work();
        } catch (const std::exception& error) {
            std::string text = NameSources(error.what());
            if (text == error.what()) {
                throw;
            }
            throw std::runtime_error(text);
        }
    }

private:
    const std::atomic<bool>& m_cancelFlag;
    std::filesystem::path m_folder;
    // Each copy's path and its source's, as the texts of errors give them.
    std::vector<std::pair<std::string, std::string>> m_sources;
};

}  // namespace Orvalin::KelCli
