#pragma once
// One loading of the repository options: the context carries what every
// group, section and option needs besides its own data (the repository's
// RDBMS type, the login mode, the brand and default texts, the checked-out
// item querier, the cancel flag and the progress callback) and owns the
// options model built inside it. A context is filled once, from the
// repository or from an options file, used by one command and destroyed
// with it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KelOptions/IDataAccessLayer.h"
#include "KelOptions/OptionFinder.h"
#include "KelOptions/OptionsXml.h"

namespace Orvalin::KelOptions {

class ToolsOptionsModelImpl;

// The settings the caller hands over; the context copies them.
struct OptionsContextSettings {
    // The brand's company name, shown in option descriptions.
    std::wstring brandName;
    std::wstring defaultDwSchema;
    // Below HKEY_CURRENT_USER: "Software\<company>\<product>".
    std::wstring productRegistryKeyPath;
    // 2 SQL Server, 3 Db2, 4 Teradata, 5 Oracle.
    std::int32_t rdbmsType = 0;
    // A login mode; the command-line tool passes 2.
    std::int32_t loginMode = 2;
};

// Every progress text of the options model goes through it.
using ProgressCallback = std::function<void(const std::wstring&)>;

// An option of the model with its place in the tree: the display names of
// the group, the levels that hold the option and the option, joined by "/".
struct IterateAndSearchEntry {
    std::wstring path;
    // Into the model; valid while the model lives.
    IOption* option = nullptr;
};

class InternalOptionsContext {
public:
    InternalOptionsContext();
    ~InternalOptionsContext();
    // A copy carries the settings, the querier, the cancel flag and the
    // callback, never the model.
    InternalOptionsContext(const InternalOptionsContext& other);
    InternalOptionsContext& operator=(const InternalOptionsContext& other);

    // The first step of every way of filling: the fields are stored, the
    // model stays empty.
    void Fill(const OptionsContextSettings& settings, ICheckedOutItemQuerier* querier,
              const std::atomic<bool>* cancelFlag, ProgressCallback progress);
    // The set-up every filling runs next: the default sub type codes of the
    // dimension, stage and aggregate types for the repository's RDBMS, and
    // the user's overrides of the naming defaults. Both are process-wide and
    // outlast the context; the last context set up decides them.
    void Initialise() const;

    const OptionsContextSettings& Settings() const { return m_settings; }
    bool IsTeradata() const { return m_settings.rdbmsType == 4; }
    ICheckedOutItemQuerier* CheckedOutItemQuerier() const { return m_querier; }
    const std::atomic<bool>* CancelFlag() const { return m_cancelFlag; }
    // std::bad_function_call when no callback was given.
    void ReportProgress(const std::wstring& text) const { m_progress(text); }

    // Null until a load has finished.
    ToolsOptionsModelImpl* Model() const { return m_model.get(); }
    void SetModel(std::shared_ptr<ToolsOptionsModelImpl> model);

    // Every option of the model's iterate-and-search container that matches,
    // in container order; a bad regular expression fails before any option
    // is looked at, and a set cancel flag stops the walk.
    std::vector<IterateAndSearchEntry> Find(const FindOptions& request) const;

    // Writes the model's options document to the file, replacing any file of
    // that name (or only where nothing has the name when `mustBeNew`). A
    // cancel seen before the file takes the name fails with "Operation has
    // been cancelled", the old file as it was; once it has taken the name,
    // the file is written, whatever cancel comes.
    void SaveToXmlFile(const std::wstring& fileName, bool mustBeNew = false) const;

private:
    OptionsContextSettings m_settings;
    ICheckedOutItemQuerier* m_querier = nullptr;
    const std::atomic<bool>* m_cancelFlag = nullptr;
    ProgressCallback m_progress;
    std::shared_ptr<ToolsOptionsModelImpl> m_model;
};

// Fills a new context from the repository, reading in a fixed order, and
// builds its model. Fails with "The Repository Identification options were
// not found in the Metadata Repository" without a vq_meta row and with "The
// general purpose metadata attributes were not found in the Metadata
// Repository" without the general-purpose attributes row; a cancel seen at
// one of the checkpoints fails with "Operation has been cancelled". On
// failure the context has no model.
void LoadOptionsFromRepository(InternalOptionsContext& context, const OptionsContextSettings& settings,
                               IDataAccessLayer& dataAccess, ICheckedOutItemQuerier& querier,
                               const std::atomic<bool>& cancelFlag, ProgressCallback progress);

// Fills a new context from the Tools element of an options document. The
// option values come from the element, yet the repository is read for the
// general-purpose attributes, with the same failure as above.
void ApplyOptionsXml(InternalOptionsContext& context, const OptionsContextSettings& settings, XmlElement tools,
                     IDataAccessLayer& dataAccess, ICheckedOutItemQuerier& querier, const std::atomic<bool>& cancelFlag,
                     ProgressCallback progress);

// A new context built from an options file: "Unable to load the XML file
// <name>" when it cannot be read, is not well-formed or declares a document
// type (nothing of such a file is fetched or expanded); then as
// ParseOptionsXml.
std::unique_ptr<InternalOptionsContext> LoadOptionsFromXmlFile(
    const OptionsContextSettings& settings, const std::wstring& fileName, IDataAccessLayer& dataAccess,
    ICheckedOutItemQuerier& querier, const std::atomic<bool>& cancelFlag, ProgressCallback progress);

// Checks the version (up to 1.0.0.0 accepted; "Unsupported Kel Options
// version [...]. This executable supports up to version [1.0.0.0]"), finds
// Tools ("The XML data does not contain an element named 'Tools'") and
// builds a context from it. Document failures are reported as "Caught an XML
// parser error "..."".
std::unique_ptr<InternalOptionsContext> ParseOptionsXml(const OptionsXmlDocument& document,
                                                        const OptionsContextSettings& settings,
                                                        IDataAccessLayer& dataAccess, ICheckedOutItemQuerier& querier,
                                                        const std::atomic<bool>& cancelFlag, ProgressCallback progress);

}  // namespace Orvalin::KelOptions
