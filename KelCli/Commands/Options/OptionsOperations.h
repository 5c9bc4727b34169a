#pragma once
// The work of the "options" commands: export the repository options to an
// options file, import such a file into the repository, list and search the
// options. It is also the options model's way to the repository (the
// options' data access and checked-out querier) and settles what every
// options load is given: the brand's texts, the repository's RDBMS, the login
// mode and the default data warehouse schema.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "KelOptions/ForwardingDataAccessLayer.h"
#include "KelOptions/OptionFinder.h"
#include "KelOptions/OptionsContext.h"

namespace Orvalin::KelCli {

class IMetadataRepository;
class ProgressSequence;

// The default data warehouse schema and why it was chosen; an empty reason
// when nothing gave one.
struct DefaultDwSchemaChoice {
    std::wstring schema;
    std::wstring reason;
};

// First rule that gives a schema: "dbo" on SQL Server; the login's user
// name; the last "Meta_Id" of the INI file (read only when it is a regular
// file); the "Meta_Id" below the product key's "\DB_Logon", then its
// "\Tesselwork\DB_Logon" (the second wins even when empty; a failing key is
// skipped).
DefaultDwSchemaChoice ChooseDefaultDwSchema(std::int32_t rdbmsType, const std::wstring& userName,
                                            const std::wstring& iniFilePath, const std::wstring& productRegistryKey);
// The info line that tells the choice.
std::wstring DefaultDwSchemaLogLine(const DefaultDwSchemaChoice& choice);

class OptionsOperations : public KelOptions::ForwardingDataAccessLayer, public KelOptions::ICheckedOutItemQuerier {
public:
    // One listed option.
    struct Option {
        std::wstring Path;
        std::wstring Name;
        // The current value's text, "(empty)" when there is none.
        std::wstring Value;
        std::wstring Description;
        KelOptions::OptionType Type;
    };

    // Settles the default data warehouse schema (INI file "Tessel.ini" of
    // the working folder, the settings store) and logs the choice.
    OptionsOperations(IMetadataRepository& repository, const std::atomic<bool>& cancelFlag, ProgressSequence& progress);

    // An existing file is refused unless `force`, a folder always, before
    // anything is read.
    void Export(const std::wstring& fileName, bool force);
    void Import(const std::wstring& fileName);
    // The accessible options, in the model's order.
    std::vector<Option> ListAll();
    // The matching options, in the model's order.
    std::vector<Option> Find(const KelOptions::FindOptions& request);

    bool IsCheckedOut() override;

    const KelOptions::OptionsContextSettings& Settings() const { return m_settings; }

private:
    KelOptions::ProgressCallback Progress();
    void LoadFromRepository(KelOptions::InternalOptionsContext& context);

    IMetadataRepository& m_repository;
    const std::atomic<bool>& m_cancelFlag;
    ProgressSequence& m_progress;
    KelOptions::OptionsContextSettings m_settings;
};

}  // namespace Orvalin::KelCli
