// Every option of the options model, walked through the real program on a
// created repository in each form: each option of the exported file is given
// a value other than its own (one its kind and limits take, found through the
// model's own option), the file is imported and exported again, and the
// export holds exactly the values imported; a second import of the same file
// changes no row of the repository.
//
// An import costs as much for one edited option as for all of them, and the
// model has thousands, so they are not edited one import each. The imports
// edit sets of options chosen so that for any two options A and B one import
// edits A and leaves B as it stands: an option whose save changes another
// option, or loses its own value unless another edit carries it, is seen in
// that import. Each option has a code of K bits, K/2 of them set, no two
// options the same code; import j edits the options whose bit j is set.
// Codes of equal weight never contain one another, which is what gives every
// pair (A, B) its import. About fourteen imports cover the model, each on
// the repository as it was created (its rows are put back between them).
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/Enumerations.h"
#include "CommonLib/LoginMode.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/Commands/Options/OptionsOperations.h"
#include "KelCli/Output/IOutput.h"
#include "KelCli/Progress/ProgressSequence.h"
#include "KelCli/tests/stand/OptionsStandSession.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "KelObjectType/Enumerations.h"
#include "KelOptions/EnumerationOptions.h"
#include "KelOptions/OptionEnumerations.h"
#include "KelOptions/OptionKinds.h"
#include "KelOptions/OptionsContext.h"
#include "KelOptions/OptionsModel.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;

// ---- The options file as the walk reads and edits it.

// One option element of an options file.
struct FileOption {
    // The element names from the root down, with "[n]" after a name that
    // repeats among its siblings.
    std::string path;
    std::string type;
    std::string name;
    // The CurrentValue child's text; none without the child (the file's way
    // of writing an empty text).
    std::optional<std::string> current;
};

std::string Text(const xmlChar* text)
{
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

std::string Attribute(xmlNodePtr node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    const std::string text = Text(value);
    xmlFree(value);
    return text;
}

xmlNodePtr Child(xmlNodePtr node, const char* name)
{
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && Text(child->name) == name)
            return child;
    }
    return nullptr;
}

class OptionsFile {
public:
    explicit OptionsFile(const std::string& file) : m_document(xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET))
    {
        if (m_document == nullptr) {
            ADD_FAILURE() << "not an options file: " << file;
            return;
        }
        Collect(xmlDocGetRootElement(m_document), "");
    }
    ~OptionsFile()
    {
        if (m_document != nullptr)
            xmlFreeDoc(m_document);
    }
    OptionsFile(const OptionsFile&) = delete;
    OptionsFile& operator=(const OptionsFile&) = delete;

    const std::vector<FileOption>& Options() const { return m_options; }

    std::map<std::string, std::optional<std::string>> Values() const
    {
        std::map<std::string, std::optional<std::string>> values;
        for (const FileOption& option : m_options)
            values.emplace(option.path, option.current);
        return values;
    }

    // Gives the option its value as the program writes one: a CurrentValue
    // child for a text that is not empty, none for an empty one.
    void Set(const std::string& path, const std::optional<std::string>& value)
    {
        const auto found = m_elements.find(path);
        ASSERT_NE(found, m_elements.end()) << path;
        xmlNodePtr current = Child(found->second, "CurrentValue");
        if (!value || value->empty()) {
            if (current != nullptr) {
                xmlUnlinkNode(current);
                xmlFreeNode(current);
            }
            return;
        }
        if (current == nullptr)
            current = xmlNewChild(found->second, found->second->ns, reinterpret_cast<const xmlChar*>("CurrentValue"),
                                  nullptr);
        xmlNodeSetContent(current, nullptr);
        xmlNodeAddContent(current, reinterpret_cast<const xmlChar*>(value->c_str()));
    }

    void Save(const std::string& file) const { ASSERT_GE(xmlSaveFileEnc(file.c_str(), m_document, "UTF-8"), 0); }

private:
    void Collect(xmlNodePtr node, const std::string& path)
    {
        std::map<std::string, int> seen;
        std::map<std::string, int> count;
        for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
            if (child->type == XML_ELEMENT_NODE)
                ++count[Text(child->name)];
        }
        for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            const std::string name = Text(child->name);
            std::string childPath = path + "/" + name;
            if (count[name] > 1)
                childPath += "[" + std::to_string(++seen[name]) + "]";
            if (xmlHasProp(child, reinterpret_cast<const xmlChar*>("Type")) != nullptr &&
                xmlHasProp(child, reinterpret_cast<const xmlChar*>("Name")) != nullptr) {
                FileOption option{childPath, Attribute(child, "Type"), Attribute(child, "Name"), std::nullopt};
                if (xmlNodePtr current = Child(child, "CurrentValue")) {
                    xmlChar* text = xmlNodeGetContent(current);
                    option.current = Text(text);
                    xmlFree(text);
                }
                m_elements.emplace(childPath, child);
                m_options.push_back(std::move(option));
            } else {
                Collect(child, childPath);
            }
        }
    }

    xmlDocPtr m_document;
    std::vector<FileOption> m_options;
    std::map<std::string, xmlNodePtr> m_elements;
};

// ---- Another value of an option, found through the model's option.

template <typename E>
bool AddMemberTexts(KelOptions::IOption& option, std::vector<std::wstring>& texts)
{
    auto* typed = dynamic_cast<KelOptions::EnumerationOptionBase<E>*>(&option);
    if (typed == nullptr)
        return false;
    const std::optional<E> original = typed->GetCurrentValue();
    // Every member the option takes, tried by its number; no enumeration of
    // the options has members beyond these.
    for (std::int32_t number = -1; number < 64; ++number) {
        try {
            typed->SetCurrentValue(static_cast<E>(number));
            texts.push_back(*typed->GetCurrentValueText());
        } catch (const std::exception&) {
        }
    }
    if (original)
        typed->SetCurrentValue(*original);
    return true;
}

// The texts of the members an enumeration option takes, in member order.
std::vector<std::wstring> MemberTexts(KelOptions::IOption& option)
{
    std::vector<std::wstring> texts;
    const bool known = AddMemberTexts<KelOptions::RepositoryType>(option, texts) ||
                       AddMemberTexts<KelOptions::CaseConversion>(option, texts) ||
                       AddMemberTexts<KelOptions::UnsupportedCharacters>(option, texts) ||
                       AddMemberTexts<KelOptions::TeradataFileLoader>(option, texts) ||
                       AddMemberTexts<KelOptions::SsisVersion>(option, texts) ||
                       AddMemberTexts<KelOptions::TeradataPiType>(option, texts) ||
                       AddMemberTexts<Architecture>(option, texts) ||
                       AddMemberTexts<KelObjectType::NameType>(option, texts) ||
                       AddMemberTexts<KelObjectType::TargetAction>(option, texts) ||
                       AddMemberTexts<KelAdminSecurity::LoginMode>(option, texts);
    if (!known)
        ADD_FAILURE() << "the walk knows no enumeration of the option " << Utf16ToUtf8(option.GetName());
    return texts;
}

// The texts after the current one, in turn, then those before it.
std::vector<std::wstring> FollowingTexts(const std::vector<std::wstring>& texts, const std::wstring& current)
{
    std::size_t at = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (EqualsIgnoreAsciiCase(texts[i], current))
            at = i;
    }
    std::vector<std::wstring> following;
    for (std::size_t i = 1; i < texts.size(); ++i)
        following.push_back(texts[(at + i) % texts.size()]);
    return following;
}

// A value the option takes that is not its current one; none when there is
// none. The option is left as it was.
std::optional<std::wstring> OtherValue(KelOptions::IOption& option)
{
    using KelOptions::OptionType;
    const std::wstring original = option.GetCurrentValueText().value_or(L"");
    std::vector<std::wstring> candidates;
    switch (option.GetType()) {
        case OptionType::Boolean:
            candidates = {original == L"true" ? L"false" : L"true"};
            break;
        case OptionType::SignedInt32:
        case OptionType::UnsignedInt32: {
            const long long number = std::stoll(original);
            candidates = {std::to_wstring(number + 1), std::to_wstring(number - 1)};
            break;
        }
        case OptionType::WideString:
            candidates = {original + L"w", L"w"};
            if (!original.empty())
                candidates.push_back(original.substr(0, original.size() - 1) + L"w");
            break;
        case OptionType::WideStringList:
            candidates =
                FollowingTexts(dynamic_cast<const KelOptions::WideStringListOption&>(option).GetAllowed(), original);
            break;
        case OptionType::Enumeration:
        case OptionType::EnumerationList:
            candidates = FollowingTexts(MemberTexts(option), original);
            break;
    }
    std::optional<std::wstring> other;
    for (const std::wstring& candidate : candidates) {
        try {
            option.SetCurrentValueText(candidate);
        } catch (const std::exception&) {
            continue;
        }
        const std::wstring taken = option.GetCurrentValueText().value_or(L"");
        option.SetCurrentValueText(original);
        if (taken != original) {
            other = taken;
            break;
        }
    }
    return other;
}

// The same for an option the model does not list (the key column options
// that list-all and find leave out): booleans, numbers and texts by their
// kind alone; none for the others.
std::optional<std::wstring> OtherValueOfKind(const FileOption& option)
{
    const std::wstring current = Utf8ToUtf16(option.current.value_or(""));
    if (option.type == "Boolean")
        return current == L"true" ? L"false" : L"true";
    if (option.type == "WideString")
        return current + L"w";
    if (option.type == "SignedInt32" || option.type == "UnsignedInt32")
        return std::to_wstring(std::stoll(current) + 1);
    ADD_FAILURE() << "the file holds " << option.path << " = " << option.current.value_or("(empty)")
                  << ", which the model has no option for";
    return std::nullopt;
}

// ---- The repository's rows.

// Takes no progress: the model is only loaded to learn the options' kinds.
class NoOutput : public IOutput {
public:
    std::shared_ptr<IOutputBatch> CreateBatch() override { return nullptr; }
    void ProgressBegin(const std::wstring&) override {}
    void ProgressEnd(const std::wstring&, std::int64_t, const std::wstring&) override {}
    void ProgressUpdate(const std::wstring&, std::uint32_t, std::uint32_t, const std::wstring&) override {}
    void ProgressInformation(const std::wstring&, std::int64_t, const std::wstring&) override {}
};

// ---- The walk.

// The codes: `count` distinct sets of half of `bits` bit numbers, the
// fewest bits that give that many.
std::vector<std::vector<bool>> Codes(std::size_t count, std::size_t& bits)
{
    const auto choose = [](std::size_t n, std::size_t k) {
        double value = 1;
        for (std::size_t i = 1; i <= k; ++i)
            value = value * static_cast<double>(n - k + i) / static_cast<double>(i);
        return value;
    };
    bits = 2;
    while (choose(bits, bits / 2) < static_cast<double>(count))
        ++bits;
    const std::size_t weight = bits / 2;
    std::vector<std::vector<bool>> codes;
    std::vector<std::size_t> chosen(weight);
    for (std::size_t i = 0; i < weight; ++i)
        chosen[i] = i;
    while (codes.size() < count) {
        std::vector<bool> code(bits, false);
        for (const std::size_t bit : chosen)
            code[bit] = true;
        codes.push_back(std::move(code));
        // The next set in lexicographic order.
        std::size_t i = weight;
        while (i > 0 && chosen[i - 1] == bits - weight + i - 1)
            --i;
        if (i == 0)
            break;
        ++chosen[i - 1];
        for (std::size_t j = i; j < weight; ++j)
            chosen[j] = chosen[j - 1] + 1;
    }
    return codes;
}

// One setting of the file as the walk edits it: an option, or the options
// that the model says show one setting, which take one value together.
struct Walked {
    std::vector<std::string> paths;
    // The value the walk starts from: the option's own, for options of one
    // setting the first one's.
    std::optional<std::string> base;
    std::string other;
};

// The file's settings each with another value its model option takes.
std::vector<Walked> WalkedSettings(const StandForm& form, const OptionsFile& file)
{
    const auto& stand = Stand::Stand();
    const std::unique_ptr<MetadataRepository> connected =
        ConnectToMetadataRepository(form.dsn, stand.user, stand.password, form.database, 1);
    NoOutput output;
    const std::unique_ptr<TimedProgressSequence> progress = TimedProgressSequence::Create(output, L"Walk");
    const std::atomic<bool> cancel{false};
    OptionsOperations operations(*connected, cancel, *progress);
    KelOptions::InternalOptionsContext context;
    KelOptions::LoadOptionsFromRepository(context, operations.Settings(), operations, operations, cancel,
                                          [](const std::wstring&) {});
    std::multimap<std::wstring, KelOptions::IOption*> byName;
    for (const KelOptions::IterateAndSearchEntry& entry : context.Model()->IterateAndSearchContainer()) {
        if (entry.option->IsAccessible())
            byName.emplace(entry.option->GetName(), entry.option);
    }
    // Each option element with the model's option of its name and value;
    // of options alike in both, each element takes another.
    std::map<const KelOptions::IOption*, std::size_t> elementOf;
    std::vector<KelOptions::IOption*> modelOf;
    for (const FileOption& option : file.Options()) {
        const std::wstring value = Utf8ToUtf16(option.current.value_or(""));
        KelOptions::IOption* model = nullptr;
        for (auto [at, end] = byName.equal_range(Utf8ToUtf16(option.name)); at != end; ++at) {
            if (!elementOf.contains(at->second) && at->second->GetCurrentValueText().value_or(L"") == value) {
                model = at->second;
                break;
            }
        }
        if (model != nullptr)
            elementOf.emplace(model, modelOf.size());
        modelOf.push_back(model);
    }
    // The elements of one setting, first among them the one the file holds
    // first.
    std::vector<std::size_t> settingOf(modelOf.size());
    for (std::size_t i = 0; i < settingOf.size(); ++i)
        settingOf[i] = i;
    for (const std::vector<const KelOptions::IOption*>& shared : context.Model()->SharedSettings()) {
        std::vector<std::size_t> elements;
        for (const KelOptions::IOption* option : shared) {
            if (const auto found = elementOf.find(option); found != elementOf.end())
                elements.push_back(found->second);
        }
        std::sort(elements.begin(), elements.end());
        for (const std::size_t element : elements)
            settingOf[element] = elements.front();
    }
    std::vector<Walked> walked;
    std::map<std::size_t, std::size_t> walkedOf;
    for (std::size_t i = 0; i < modelOf.size(); ++i) {
        const FileOption& option = file.Options()[i];
        if (settingOf[i] != i) {
            const auto first = walkedOf.find(settingOf[i]);
            if (first != walkedOf.end())
                walked[first->second].paths.push_back(option.path);
            continue;
        }
        const std::optional<std::wstring> other =
            modelOf[i] != nullptr ? OtherValue(*modelOf[i]) : OtherValueOfKind(option);
        if (!other) {
            // A switch that takes one value only (a load type always
            // available), or a list of one (a type's only sub type).
            if (option.type != "Boolean" && option.type != "WideStringList")
                ADD_FAILURE() << "no value other than its own for " << option.path;
            continue;
        }
        walkedOf.emplace(i, walked.size());
        walked.push_back({{option.path}, option.current, Utf16ToUtf8(*other)});
    }
    return walked;
}

using OptionValues = std::map<std::string, std::optional<std::string>>;

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// What an option's value does to another's by design, where the repository
// keeps both in one place: the position of an unavailable object type is 0,
// so its order reads 0; the SSIS version is kept only while SSIS is
// enabled, and reads as its default otherwise.
void ApplyDesignedCouplings(OptionValues& expected)
{
    const std::string availability = "/Object_Type_Availability/Object_Type_Availability/";
    const std::string order = "/Object_Type_Ordering_in_Object_Tree/Object_Type_Order/";
    const std::string ssis = "/SQL_Server_Integration_Services_SSIS/";
    OptionValues implied;
    for (const auto& [path, value] : expected) {
        if (const std::size_t at = path.find(availability); at != std::string::npos && value == "false")
            implied[path.substr(0, at) + order + path.substr(at + availability.size())] = "0";
        if (EndsWith(path, ssis + "Enable_SSIS_loadexport") && value == "false")
            implied[path.substr(0, path.size() - std::string("Enable_SSIS_loadexport").size()) + "SSIS_Version"] =
                "SSIS 2012";
    }
    for (const auto& [path, value] : implied) {
        if (expected.contains(path))
            expected[path] = value;
    }
}

// Options an export may hold that the imported file did not: on Teradata
// Force Target Usage keeps the table storage areas out of a file exported
// while it is set, and in again once it is not.
bool MayAppear(const std::string& path, const OptionValues& imported)
{
    if (path.find("/Storage/Table_Storage/") == std::string::npos)
        return false;
    for (const auto& [option, value] : imported) {
        if (EndsWith(option, "/Target_Usage/Target_Usage/Force_Target_Usage"))
            return value == "false";
    }
    return false;
}

// What the export after an import must hold: the file's values.
std::string Mismatches(const std::map<std::string, std::optional<std::string>>& expected,
                       const std::map<std::string, std::optional<std::string>>& exported,
                       const std::set<std::string>& edited)
{
    std::string shown;
    std::size_t count = 0;
    const auto show = [&](const std::string& path, const std::string& text) {
        if (++count <= 40)
            shown += path + (edited.contains(path) ? " (edited now)" : "") + ": " + text + "\n";
    };
    for (const auto& [path, value] : expected) {
        const auto found = exported.find(path);
        if (found == exported.end())
            show(path, "imported " + value.value_or("(empty)") + ", not exported");
        else if (found->second.value_or("") != value.value_or(""))
            show(path, "imported " + value.value_or("(empty)") + ", exported " + found->second.value_or("(empty)"));
    }
    for (const auto& [path, value] : exported) {
        if (!expected.contains(path) && !MayAppear(path, expected))
            show(path, "not imported, exported " + value.value_or("(empty)"));
    }
    return count == 0 ? "" : std::to_string(count) + " options differ:\n" + shown;
}

void WalkEveryOption(const StandForm& form)
{
    KelCommandTest::BatchFolder folder;
    const auto file = [&](const std::string& name) { return (folder.path / name).string(); };
    Stand::CreatedRepository repository(form.dsn);
    KelCommandTest::RepositoryRows digests(form);
    KelCommandTest::StandSession session(form);
    const std::string exportedPath = file("exported.xml");
    session.Step("options export --file-name \"" + exportedPath + "\"",
                 KelCommandTest::ExportedAnswer(form, exportedPath));
    std::vector<Walked> walked;
    {
        const OptionsFile exported(exportedPath);
        walked = WalkedSettings(form, exported);
    }
    ASSERT_FALSE(walked.empty());

    // The walk starts from the file with each setting's options at one value:
    // the export shows options of one setting as their items read it, which
    // an import takes only while the repository holds that setting unchanged.
    const std::string basePath = file("base.xml");
    {
        OptionsFile base(exportedPath);
        for (const Walked& setting : walked) {
            for (const std::string& path : setting.paths)
                base.Set(path, setting.base);
        }
        base.Save(basePath);
    }
    const std::map<std::string, std::optional<std::string>> baseValues = OptionsFile(basePath).Values();

    std::size_t bits = 0;
    const std::vector<std::vector<bool>> codes = Codes(walked.size(), bits);
    std::size_t options = 0;
    for (const Walked& setting : walked)
        options += setting.paths.size();
    testing::Test::RecordProperty("WalkedOptions", std::to_string(options));
    testing::Test::RecordProperty("Imports", std::to_string(bits));
    std::cout << "[ walk     ] " << form.name << ": " << options << " of the file's options in " << walked.size()
              << " settings, " << bits << " imports\n";
    // Every import starts from the created repository: an edit that is lost,
    // or changes another option, only while a row still holds what the
    // repository was created with is seen so too.
    digests.Keep();
    // Import 0 edits nothing.
    for (std::size_t step = 0; step <= bits; ++step) {
        std::set<std::string> edited;
        std::size_t changed = 0;
        OptionsFile edit(basePath);
        std::map<std::string, std::optional<std::string>> expected = baseValues;
        for (std::size_t i = 0; i < walked.size(); ++i) {
            if (step == 0 || !codes[i][step - 1])
                continue;
            ++changed;
            for (const std::string& path : walked[i].paths) {
                edit.Set(path, walked[i].other);
                expected[path] = walked[i].other;
                edited.insert(path);
            }
        }
        SCOPED_TRACE(form.name + ", import " + std::to_string(step) + " of " + std::to_string(bits) + ", " +
                     std::to_string(changed) + " of " + std::to_string(walked.size()) + " settings edited");
        const std::string imported = file("import" + std::to_string(step) + ".xml");
        const std::string exported = file("export" + std::to_string(step) + ".xml");
        edit.Save(imported);
        session.Step("options import --file-name \"" + imported + "\"", KelCommandTest::ImportedAnswer(form, imported));
        const auto rows = digests.Take();
        session.Step("options export --file-name \"" + exported + "\"", KelCommandTest::ExportedAnswer(form, exported));
        ApplyDesignedCouplings(expected);
        const std::string differences = Mismatches(expected, OptionsFile(exported).Values(), edited);
        EXPECT_TRUE(differences.empty()) << differences;
        session.Step("options import --file-name \"" + imported + "\"", KelCommandTest::ImportedAnswer(form, imported));
        const auto again = digests.Take();
        EXPECT_TRUE(again == rows) << "the second import of the same file changed rows:\n"
                                   << digests.Changed(rows, again);
        // The start imported again takes each edit back.
        if (step > 0) {
            session.Step("options import --file-name \"" + basePath + "\"",
                         KelCommandTest::ImportedAnswer(form, basePath));
            session.Step("options export --file-name \"" + exported + "\" --force",
                         KelCommandTest::ExportedAnswer(form, exported));
            OptionValues back = baseValues;
            ApplyDesignedCouplings(back);
            const std::string undone = Mismatches(back, OptionsFile(exported).Values(), edited);
            EXPECT_TRUE(undone.empty()) << "imported again, the start leaves edits in place:\n" << undone;
        }
        digests.Restore();
        std::filesystem::remove(imported);
        std::filesystem::remove(exported);
    }
    EXPECT_EQ(session.Exit(), 0);
}

TEST(OptionsWalkStandProgram, EveryOptionEditedComesBackAloneOnASqlServerRepository)
{
    WalkEveryOption(Dao::Testing::StandForms()[0]);
}

TEST(OptionsWalkStandProgram, EveryOptionEditedComesBackAloneOnAnOracleRepository)
{
    WalkEveryOption(Dao::Testing::StandForms()[1]);
}

TEST(OptionsWalkStandProgram, EveryOptionEditedComesBackAloneOnATeradataRepository)
{
    WalkEveryOption(Dao::Testing::StandForms()[2]);
}

}  // namespace
}  // namespace Orvalin::KelCli
