#pragma once
// The work behind the "script-lang-definition" commands: the host script
// languages of the repository (vq_script_language), each a name, a
// description, the file extension of its scripts and the command line that
// runs one ("$SCRIPT_NAME$" stands for the script file). Names are looked up
// in any letter case.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "KelCli/Transfer/HostScriptLangTransfer.h"

namespace web::json {
class value;
}

namespace Orvalin::KelCli {

class IMetadataRepository;
class JsonPlace;
class ProgressSequence;

struct HostScriptLangDefinition {
    // From a definitions file: read and never used.
    std::int32_t key = 0;
    std::wstring name;
    // Modify only: the new name; empty keeps the name.
    std::wstring rename;
    std::wstring description;
    std::wstring fileExtension;
    std::wstring command;

    bool operator==(const HostScriptLangDefinition&) const = default;
};

// One object of a definitions file's "Host Script Language Definitions"
// array. A missing member or one of another type fails naming the member and
// the definition; "Key" is cut toward zero.
HostScriptLangDefinition ReadHostScriptLangDefinition(const JsonPlace& object);

// The column widths of vq_script_language, in UTF-16 units; name and command
// must not be empty. The first fault fails as a std::runtime_error.
void ValidateHostScriptLangDefinition(const HostScriptLangDefinition& definition);

// The five languages generate-file writes, as a definitions file document.
web::json::value ExampleHostScriptLangDocument();

class HostScriptLangDefinitionOperations {
public:
    using ReplaceOrSkip = HostScriptLang::TransferMetadataWriter::ReplaceOrSkip;

    // Owns none of the three. Progress may be null.
    HostScriptLangDefinitionOperations(IMetadataRepository& repository, const std::atomic<bool>& cancelFlag,
                                       ProgressSequence* progress)
        : m_repository(repository), m_cancelFlag(cancelFlag), m_progress(progress)
    {}

    // Every definition of the file is read and checked before the first is
    // written; a failure of the repository leaves the ones before it written.
    void Add(const std::wstring& fileName);
    // By name, in any letter case; "Rename" gives a new name. Read and
    // checked as Add.
    void Modify(const std::wstring& fileName);
    // Scripts and templates of the language are left without one.
    void Delete(const std::wstring& name);
    // Empty writes no file.
    TransferResultCode Export(const std::wstring& fileName);
    // answer is given for every language whose name exists with other
    // contents: YesAll replaces them, NoAll keeps them.
    TransferResultCode Import(const std::wstring& fileName, ReplaceOrSkip answer);
    // Replaces a regular file; refuses anything else of that name.
    static void GenerateFile(const std::wstring& fileName);
    // The name as stored.
    HostScriptLangDefinition Show(const std::wstring& name);
    // In name order.
    std::vector<HostScriptLangDefinition> ListAll();

private:
    IMetadataRepository& m_repository;
    const std::atomic<bool>& m_cancelFlag;
    ProgressSequence* m_progress;
};

}  // namespace Orvalin::KelCli
