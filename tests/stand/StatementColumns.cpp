#include "tests/stand/StatementColumns.h"

#include <algorithm>
#include <cwctype>

#include "tests/stand/RepositorySchema.h"

namespace Orvalin::Stand {
namespace {

// The description's names are ASCII.
std::wstring Wide(const std::string& name)
{
    return std::wstring(name.begin(), name.end());
}

// The words of a statement outside its quoted texts, and the names it
// gives with AS or right after the parenthesis that closes a subquery.
struct StatementWords {
    std::vector<std::wstring> words;
    std::set<std::wstring> aliases;
};

StatementWords WordsOf(const std::wstring& sql)
{
    StatementWords result;
    std::wstring word;
    bool quoted = false;
    bool afterAs = false;
    bool afterParenthesis = false;
    const auto finish = [&] {
        if (word.empty())
            return;
        if (afterAs || afterParenthesis)
            result.aliases.insert(word);
        afterAs = word == L"AS" || word == L"as";
        afterParenthesis = false;
        result.words.push_back(word);
        word.clear();
    };
    for (const wchar_t c : sql) {
        if (c == L'\'') {
            finish();
            quoted = !quoted;
        } else if (!quoted && (std::iswalnum(c) || c == L'_')) {
            word += c;
        } else if (!quoted) {
            finish();
            if (c == L')')
                afterParenthesis = true;
            else if (!std::iswspace(c))
                afterParenthesis = false;
        }
    }
    finish();
    return result;
}

bool IsRepositoryName(const std::wstring& word)
{
    return word.starts_with(L"vq_") || word == L"dss_parameter";
}

bool LooksLikeColumn(const std::wstring& word)
{
    if (word.find(L'_') == std::wstring::npos || IsRepositoryName(word))
        return false;
    for (const wchar_t c : word)
        if (std::iswupper(c))
            return false;
    return !std::iswdigit(word.front());
}

bool CallsProcedure(const std::wstring& statement)
{
    return statement.find(L"call ") != std::wstring::npos || statement.find(L"CALL ") != std::wstring::npos;
}

}  // namespace

DescribedSchema ReadDescribedSchema(const std::filesystem::path& folder)
{
    DescribedSchema schema;
    for (const auto& table : ReadSchemaFolder(folder)) {
        auto& columns = schema.columns[Wide(table.name)];
        for (const auto& column : table.columns)
            columns.insert(Wide(column.name));
        for (const auto& sequence : table.SequenceNames())
            schema.sequences.insert(Wide(sequence));
    }
    return schema;
}

std::map<std::wstring, std::wstring> UndescribedNames(const DescribedSchema& schema,
                                                      const std::vector<std::wstring>& statements,
                                                      const std::set<std::wstring>& notColumns)
{
    std::map<std::wstring, std::wstring> faults;
    for (const std::wstring& statement : statements) {
        if (CallsProcedure(statement))
            continue;
        const StatementWords words = WordsOf(statement);
        // A statement that names no repository table reads the database's
        // own dictionary, or nothing.
        if (std::none_of(words.words.begin(), words.words.end(), IsRepositoryName))
            continue;
        std::vector<const std::set<std::wstring>*> tables;
        std::vector<std::wstring> columns;
        for (const std::wstring& word : words.words) {
            if (IsRepositoryName(word)) {
                const auto table = schema.columns.find(word);
                if (table != schema.columns.end())
                    tables.push_back(&table->second);
                else if (!word.ends_with(L"_seq"))
                    columns.push_back(word);
                else if (!schema.sequences.count(word))
                    faults.emplace(L"sequence " + word, statement);
            } else if (LooksLikeColumn(word) && !notColumns.count(word) && !words.aliases.count(word)) {
                columns.push_back(word);
            }
        }
        for (const std::wstring& column : columns) {
            bool found = false;
            for (const auto* described : tables)
                found = found || described->count(column) > 0;
            if (!found)
                faults.emplace((IsRepositoryName(column) ? L"table or column " : L"column ") + column, statement);
        }
    }
    return faults;
}

}  // namespace Orvalin::Stand
