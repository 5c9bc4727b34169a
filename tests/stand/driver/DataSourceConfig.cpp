/*
 * Gathers the settings of one data source, finds the data source name in a connection string, and
 * converts between the driver manager's wide text and UTF-8. For a Teradata source without its own
 * session statement it also builds the one that sets the search path.
 */
#include "tests/stand/driver/DataSourceConfig.h"

#include <odbcinst.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "CommonLib/TextConversion.h"

namespace Orvalin::Stand {
namespace {

// A missing key gives the empty default, so callers cannot tell it from a key with an empty value.
std::string Setting(const std::string& dsn, const char* key)
{
    std::vector<char> value(4096, '\0');
    SQLGetPrivateProfileString(dsn.c_str(), key, "", value.data(), static_cast<int>(value.size()), "odbc.ini");
    return value.data();
}

}  // namespace

DataSourceConfig ReadDataSourceConfig(const std::string& dsn)
{
    DataSourceConfig config;
    config.dsn = dsn;
    config.dialect = ParseDialect(Setting(dsn, "KelDialect"));
    config.dbmsName = Setting(dsn, "KelDbmsName");
    config.dbmsVersion = Setting(dsn, "KelDbmsVersion");
    config.driverName = Setting(dsn, "KelDriverName");
    config.sessionSql = Setting(dsn, "KelSessionSql");
    config.defaultDatabase = Setting(dsn, "DefaultDatabase");
    // A Teradata session finds unqualified names in its default database
    // alone: the one its data source names, or else its user's, as
    // DBC.Users gives it (NULL: the user's own). Names are kept in lower
    // case.
    if (config.dialect == Dialect::Teradata && config.sessionSql.empty()) {
        std::string database =
            "COALESCE((SELECT defaultdatabase FROM dbc.users WHERE username = current_user), current_user)";
        if (!config.defaultDatabase.empty()) {
            database = "'";
            // Builds an SQL string literal: lower case, with each single quote doubled. O'Neil
            // becomes 'o''neil'.
            for (const char c : config.defaultDatabase) {
                database += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                if (c == '\'')
                    database += '\'';
            }
            database += "'";
        }
        // quote_ident makes the name a single identifier, so a comma in it does not start a second
        // search path entry. The false keeps the setting for the whole session instead of the
        // current transaction.
        config.sessionSql = "SELECT set_config('search_path', quote_ident(" + database + "), false)";
    }
    config.script = Setting(dsn, "KelScript");
    config.log = Setting(dsn, "KelLog");
    return config;
}

std::string DsnFromConnectionString(std::string_view connection)
{
    size_t pos = 0;
    while (pos < connection.size()) {
        size_t end = connection.find(';', pos);
        if (end == std::string_view::npos)
            end = connection.size();
        const std::string_view pair = connection.substr(pos, end - pos);
        const size_t eq = pair.find('=');
        if (eq != std::string_view::npos) {
            std::string key(pair.substr(0, eq));
            // Keys compare without regard to blanks or case: in "UID=u; dsn={Test};" the second
            // key becomes DSN and the value, freed of its braces, Test. The first DSN key wins.
            key.erase(std::remove_if(key.begin(), key.end(), [](unsigned char c) { return std::isspace(c); }),
                      key.end());
            std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
            if (key == "DSN") {
                std::string value(pair.substr(eq + 1));
                if (value.size() >= 2 && value.front() == '{' && value.back() == '}')
                    value = value.substr(1, value.size() - 2);
                return value;
            }
        }
        pos = end + 1;
    }
    return {};
}

size_t SqlWideLength(const SQLWCHAR* text, SQLLEN count)
{
    if (text == nullptr)
        return 0;
    size_t n = 0;
    // A negative count other than SQL_NTS falls through both branches and gives length 0.
    if (count == SQL_NTS) {
        while (text[n] != 0)
            ++n;
    } else if (count > 0) {
        n = static_cast<size_t>(count);
    }
    return n;
}

std::string FromSqlWide(const SQLWCHAR* text, SQLLEN count)
{
    if (text == nullptr)
        return {};
    // The cast reads each SQLWCHAR as one 16-bit unit, so it depends on the two types having the
    // same width.
    return Utf16ToUtf8(FromUtf16Units(reinterpret_cast<const char16_t*>(text), SqlWideLength(text, count)));
}

std::u16string ToSqlWide(std::string_view utf8)
{
    return ToUtf16Units(Utf8ToUtf16(utf8));
}

}  // namespace Orvalin::Stand
