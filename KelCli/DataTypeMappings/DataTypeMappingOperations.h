#pragma once
// The work of the "dtm" verbs: list, show, import, export, modify and delete
// a data type mapping set. The standard sets can be listed and shown, never
// deleted or exported; a set file named with their reserved prefix is taken
// in only under a new name.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "DataTypeMappingLib/DtmModel.h"

namespace Orvalin::Dao {
class IMetaWizardSetTable;
class IMetaWizardTypeTable;
}  // namespace Orvalin::Dao

namespace Orvalin::KelCli {

class IMetadataRepository;
class ProgressSequence;

inline constexpr const wchar_t* CustomFromMetaOrigin = L"CustomFromMeta";
inline constexpr const wchar_t* DefaultFromXmlOrigin = L"DefaultFromXml";

struct DtmSetListItem {
    std::wstring name;
    // CustomFromMetaOrigin or DefaultFromXmlOrigin.
    std::wstring origin;
};

// One per command run. Failures are runtime errors; a document failure of the
// XML layer becomes "Caught an XML parser error "<message>"".
class DataTypeMappingOperations {
public:
    DataTypeMappingOperations(IMetadataRepository& repository, const std::atomic<bool>& cancelFlag);
    ~DataTypeMappingOperations();

    void Delete(const std::wstring& name);
    // Fails, writing nothing, when the repository has no set of the name.
    void Export(const std::wstring& name, const std::wstring& fileName, ProgressSequence& progress);
    // Reads copies of the file and of the schema file of the folder; the
    // copies are gone when the call returns, whatever its outcome.
    void Import(const std::wstring& newName, const std::wstring& fileName, const std::wstring& standardFolder,
                ProgressSequence& progress);
    // The repository's sets in the order it gives them, then the standard sets.
    std::vector<DtmSetListItem> ListAll(ProgressSequence& progress);
    // Replaces the stored set that has the file's set name; renames it when
    // `newName` is not empty.
    void Modify(const std::wstring& newName, const std::wstring& fileName);
    DataTypeMapping::DtmSetReadOnly Show(const std::wstring& name, const std::wstring& standardFolder,
                                         ProgressSequence& progress);

private:
    IMetadataRepository& m_repository;
    const std::atomic<bool>& m_cancelFlag;
    std::shared_ptr<Dao::IMetaWizardSetTable> m_sets;
    std::shared_ptr<Dao::IMetaWizardTypeTable> m_types;
};

}  // namespace Orvalin::KelCli
