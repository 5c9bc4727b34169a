#pragma once
// The work behind the "ext-prop-definition" commands: extended property
// definitions (vq_ext_prop_def) with the scopes each applies to
// (vq_ext_prop_def_scope, links to the fixed rows of vq_ext_prop_scope),
// added and modified from a definitions file, exported to and imported from a
// transfer file, shown, listed and deleted with their values. Definitions are
// found by variable name in any letter case.
#include <atomic>
#include <string>
#include <vector>

#include "KelCli/ExtendedProperties/ExtPropDefinitionRecord.h"
#include "KelCli/Transfer/TransferFramework.h"

namespace web::json {
class value;
}

namespace Orvalin::KelCli {

class IMetadataRepository;
class ProgressSequence;

// The five definitions generate-file writes, as a definitions file document;
// the scope texts are the types' names as they are now.
web::json::value ExampleExtPropDefinitionDocument();

class ExtPropDefinitionOperations {
public:
    // Owns none of the three. Progress may be null.
    ExtPropDefinitionOperations(IMetadataRepository& repository, const std::atomic<bool>& cancelFlag,
                                ProgressSequence* progress)
        : m_repository(repository), m_cancelFlag(cancelFlag), m_progress(progress)
    {}

    // Every definition of the file is read and checked, its scopes found,
    // before the first is written with its scopes; a failure of the
    // repository leaves the ones before it written.
    void Add(const std::wstring& fileName);
    // By variable name; "Variable Rename" gives a new one. The scopes become
    // those of the file.
    void Modify(const std::wstring& fileName);
    // With its scope links and its values on every object.
    void Delete(const std::wstring& variableName);
    // Empty writes no file.
    TransferResultCode Export(const std::wstring& fileName);
    // Replaces definitions of the same variable name without asking.
    TransferResultCode Import(const std::wstring& fileName);
    // Replaces a regular file; refuses anything else of that name.
    static void GenerateFile(const std::wstring& fileName);
    // With its scopes named; a definition without any scope link fails.
    ExtPropDefinitionRecord Show(const std::wstring& variableName);
    // In list order, without scopes.
    std::vector<ExtPropDefinitionRecord> ListAll();
    // The scopes a definition may name.
    std::vector<ExtPropScopeString> ListScopes();

private:
    std::vector<ExtPropScope> ScopeRows();

    IMetadataRepository& m_repository;
    const std::atomic<bool>& m_cancelFlag;
    ProgressSequence* m_progress;
};

}  // namespace Orvalin::KelCli
