#pragma once
// The answer script of the recording stand driver: for each statement
// pattern, what the "database" answers. A UTF-8 text file, one directive a
// line, fields separated by a tab; in every field \\ \t \n \r stand for a
// backslash, tab, line feed and carriage return, and a field that is exactly
// \N is NULL. Lines starting with # are comments.
//
//   when <contains|equals|regex|any> <pattern>   starts a rule; the first rule
//                                  whose pattern matches the statement answers
//   times <n>                      the rule answers n statements, then is spent
//   column <name> <type>           a result column; type: integer, smallint,
//                                  bigint, varchar, char, timestamp, decimal,
//                                  float, text
//   row <value>...                 a result row, one field per column
//   rowcount <n>                   rows affected (SQLRowCount)
//   nodata                         the statement itself returns SQL_NO_DATA
//   error <SQLSTATE> <native> <message>   the statement fails
//   info <SQLSTATE> <native> <message>    the statement succeeds with this
//                                  information (SQL_SUCCESS_WITH_INFO)
//   fetcherror <SQLSTATE> <native> <message>   the first fetch of the result
//                                  fails
//   result                         the following lines describe the next
//                                  result of the same statement (SQLMoreResults)
//
// A statement no rule matches succeeds with no result set and row count 0.
// Setting the statement attribute SQL_ATTR_METADATA_ID asks the script as
// the statement "SQLSetStmtAttr(SQL_ATTR_METADATA_ID)": an error refuses it.
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace Orvalin::Stand {

struct ScriptColumn {
    std::string name;
    std::string type;
};

using ScriptValue = std::optional<std::string>;  // nullopt is NULL

struct ScriptError {
    std::string state;
    int32_t native = 0;
    std::string message;
};

struct ScriptResult {
    std::vector<ScriptColumn> columns;  // empty: no result set
    std::vector<std::vector<ScriptValue>> rows;
    int64_t rowCount = 0;
    bool noData = false;
    std::optional<ScriptError> fetchError;
};

struct ScriptRule {
    enum class Match { Contains, Equals, Regex, Any } match = Match::Any;
    std::string pattern;
    std::regex regex;
    int remaining = -1;  // -1: unlimited
    std::optional<ScriptError> error;
    std::optional<ScriptError> info;
    std::vector<ScriptResult> results;
};

class AnswerScript {
public:
    // Throws std::runtime_error naming the line of a malformed directive.
    static AnswerScript Parse(const std::string& text);

    // The answer to a statement (the rule's use is counted), or nullopt.
    std::optional<ScriptRule> Answer(const std::string& sql);

    const std::vector<ScriptRule>& Rules() const { return m_rules; }

private:
    std::vector<ScriptRule> m_rules;
};

// Field escaping of the script and of the statement log.
std::string EscapeField(const std::string& text);
std::string UnescapeField(const std::string& field);
std::vector<std::string> SplitFields(const std::string& line);

}  // namespace Orvalin::Stand
