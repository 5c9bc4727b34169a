/*
 * Turns routine statements and procedure calls of other SQL dialects into PostgreSQL statements
 * that call helper functions of the stand; it works on text alone and runs nothing itself.
 * RoutineSteps picks its branch by the leading top-level words, AnswerOfCall by the outer shape of
 * the call, and both take the routine's name from ReadName. An empty result tells the caller that
 * the text is none of these forms. No state is kept between calls.
 */
#include "tests/stand/driver/RoutineRecord.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "tests/stand/driver/SqlScan.h"

namespace Orvalin::Stand {
namespace {

using namespace Scan;

// The schema stays unset for a one-part name. The end is an offset into the text given to
// ReadName, just past the name, so that a caller can go on reading there.
struct RoutineName {
    std::optional<std::string> schema;
    std::string name;
    size_t end = 0;
};

// A dotted name at `pos`, its parts plain words or in brackets or double
// quotes ([my proc], "x"), which are taken off.
std::optional<RoutineName> ReadName(std::string_view sql, size_t pos)
{
    std::vector<std::string> parts;
    pos = SkipSpaces(sql, pos);
    for (;;) {
        if (pos >= sql.size())
            return std::nullopt;
        const char c = sql[pos];
        if (c == '[' || c == '"') {
            const size_t close = sql.find(c == '[' ? ']' : '"', pos + 1);
            if (close == std::string_view::npos)
                return std::nullopt;
            parts.emplace_back(sql.substr(pos + 1, close - pos - 1));
            pos = close + 1;
        } else if (IsWordChar(c)) {
            size_t end = pos;
            while (end < sql.size() && IsWordChar(sql[end]))
                ++end;
            parts.emplace_back(sql.substr(pos, end - pos));
            pos = end;
        } else {
            // Also reached after a dot that no further part follows directly, so "dbo..p" gives no
            // name at all rather than half of one.
            return std::nullopt;
        }
        if (pos < sql.size() && sql[pos] == '.') {
            ++pos;
            continue;
        }
        break;
    }
    RoutineName routine;
    // There is at least one part here, since a pass through the loop either adds one or returns.
    routine.name = parts.back();
    // Only the last two parts count: db.dbo.p gives schema dbo and name p.
    if (parts.size() > 1)
        routine.schema = parts[parts.size() - 2];
    routine.end = pos;
    return routine;
}

// A missing schema becomes the bare keyword NULL, which the SQL function can tell from a quoted
// name.
std::string SchemaLiteral(const RoutineName& routine)
{
    return routine.schema ? QuotedLiteral(*routine.schema) : std::string("NULL");
}

// The kind word at `pos` (PROCEDURE, PROC or FUNCTION): "PROCEDURE",
// "FUNCTION", or "" with the position unchanged.
std::string Kind(std::string_view sql, size_t& pos)
{
    // PROC cannot match the front of PROCEDURE, because ExpectWord refuses a word that runs on, so
    // the order of the pairs does not matter.
    for (const auto& [word, kind] : {std::pair<const char*, const char*>{"PROCEDURE", "PROCEDURE"},
                                     {"PROC", "PROCEDURE"},
                                     {"FUNCTION", "FUNCTION"}}) {
        const size_t after = ExpectWord(sql, pos, word);
        if (after != std::string_view::npos) {
            pos = after;
            return kind;
        }
    }
    return "";
}

}  // namespace

// The words choose the branch, while their offsets say where in the original text to go on
// reading. Names are therefore read from the text itself, with case and brackets still in place.
std::vector<std::string> RoutineSteps(Dialect dialect, std::string_view sql)
{
    if (dialect == Dialect::None)
        return {};
    // Only these statements record routines (a first piece that is no plain
    // word needs the whole reading).
    if (const std::string_view first = FirstPlainWord(sql);
        !first.empty() && !IsOneOf(first, {"CREATE", "REPLACE", "ALTER", "DROP", "IF"}))
        return {};
    const auto words = TopLevelWords(sql);
    if (words.empty())
        return {};
    // An index past the last word gives an empty string, so the branches below can compare word(1)
    // or word(2) without checking the count first.
    const auto word = [&](size_t k) {
        return k < words.size() ? Upper(sql.substr(words[k].first, words[k].second - words[k].first)) : std::string();
    };
    // For a plain CREATE or REPLACE the kind word is expected right here; OR REPLACE moves the
    // position on to the end of the third word.
    size_t pos = words[0].second;
    // CREATE [OR REPLACE] / REPLACE PROCEDURE|FUNCTION name ...
    bool replace = false;
    if (word(0) == "CREATE" || word(0) == "REPLACE") {
        replace = word(0) == "REPLACE";
        if (word(0) == "CREATE" && word(1) == "OR" && word(2) == "REPLACE") {
            replace = true;
            pos = words[2].second;
        }
        // Has to come before Kind, which does not know VIEW and would end the branch with an empty
        // result. The check is the first step and the unchanged statement the second, so a failing
        // check keeps the view from being created.
        if (dialect == Dialect::Teradata && word(0) == "CREATE" && word(1) == "VIEW") {
            const auto view = ReadName(sql, words[1].second);
            if (!view)
                return {};
            const std::string name = view->schema ? *view->schema + "." + view->name : view->name;
            return {"CALL public.kel_stand_view_absent(" + QuotedLiteral(name) + ")", std::string(sql)};
        }
        // Kind moves the position past the kind word, so it must run before ReadName.
        const std::string kind = Kind(sql, pos);
        const auto routine = kind.empty() ? std::nullopt : ReadName(sql, pos);
        if (!routine)
            return {};
        // CREATE PROC dbo.p ... passes 'dbo', 'p', 'PROCEDURE', the whole statement as one
        // literal, and false. The compile result is asked for in a step of its own, which is
        // reached only when the recording went through.
        return {"CALL public.kel_stand_create_routine(" + SchemaLiteral(*routine) + ", " +
                    QuotedLiteral(routine->name) + ", " + QuotedLiteral(kind) + ", " + QuotedLiteral(sql) + ", " +
                    (replace ? "true" : "false") + ")",
                "CALL public.kel_stand_compile_result(" + QuotedLiteral(routine->name) + ")"};
    }
    // ALTER PROCEDURE|FUNCTION|PACKAGE name COMPILE (Oracle's recompile)
    if (word(0) == "ALTER" && (word(1) == "PROCEDURE" || word(1) == "FUNCTION" || word(1) == "PACKAGE") &&
        word(words.size() - 1) == "COMPILE") {
        const auto routine = ReadName(sql, words[1].second);
        if (!routine)
            return {};
        return {"CALL public.kel_stand_compile_routine(" + SchemaLiteral(*routine) + ", " +
                    QuotedLiteral(routine->name) + ")",
                "CALL public.kel_stand_compile_result(" + QuotedLiteral(routine->name) + ")"};
    }
    if (word(0) == "DROP") {
        // A copy of the offset, because Kind advances it; DROP TABLE and the like find no kind and
        // give an empty result.
        size_t at = words[0].second;
        if (Kind(sql, at).empty())
            return {};
        const auto routine = ReadName(sql, at);
        if (!routine)
            return {};
        // The final true goes with a plain DROP, which fails for a missing routine; the IF EXISTS
        // form below passes false.
        return {"CALL public.kel_stand_drop_routine(" + SchemaLiteral(*routine) + ", " + QuotedLiteral(routine->name) +
                ", true)"};
    }
    // SQL Server: IF EXISTS (...) DROP PROCEDURE dbo.n IF EXISTS (...) DROP FUNCTION dbo.n
    if (dialect == Dialect::SqlServer && word(0) == "IF" && word(1) == "EXISTS") {
        // The condition in parentheses adds no words, so in the batch above DROP is word 2 and
        // PROCEDURE word 3. The first such pair decides, and the rest of the batch is not read.
        for (size_t k = 2; k + 1 < words.size(); ++k) {
            if (word(k) != "DROP" || (word(k + 1) != "PROCEDURE" && word(k + 1) != "PROC"))
                continue;
            const auto routine = ReadName(sql, words[k + 1].second);
            if (!routine)
                return {};
            return {"CALL public.kel_stand_drop_routine(" + SchemaLiteral(*routine) + ", " +
                    QuotedLiteral(routine->name) + ", false)"};
        }
    }
    return {};
}

// Peels the text from the outside in: braces, then an optional "? =", then the word call, the name
// and the argument list. A piece that does not fit ends with an empty query.
CallAnswer AnswerOfCall(Dialect dialect, std::string_view sql)
{
    sql = Trim(sql);
    if (dialect == Dialect::None || sql.empty())
        return {};
    bool returnValue = false;
    std::string_view call;
    if (sql.size() >= 2 && sql.front() == '{' && sql.back() == '}') {
        call = Trim(sql.substr(1, sql.size() - 2));
        if (!call.empty() && call.front() == '?') {
            const size_t equals = SkipSpaces(call, 1);
            if (equals >= call.size() || call[equals] != '=')
                return {};
            call = call.substr(equals + 1);
            returnValue = true;
        }
    } else if (dialect == Dialect::Teradata) {
        // Teradata's call may stand without braces. Other Teradata statements come this way too
        // and drop out below, where the word call is required.
        call = sql;
        if (call.back() == ';')
            call = Trim(call.substr(0, call.size() - 1));
    } else {
        return {};
    }
    const size_t at = ExpectWord(call, 0, "call");
    const auto routine = at == std::string_view::npos ? std::nullopt : ReadName(call, at);
    if (!routine)
        return {};
    const size_t open = SkipSpaces(call, routine->end);
    std::vector<std::string_view> arguments;
    size_t close = 0;
    // The list must be present and must end the call: neither "call p" nor "call p(1) x" is
    // answered. The order of the tests matters, since SplitArguments sets the closing position
    // that the last one uses.
    if (open >= call.size() || call[open] != '(' || !SplitArguments(call, open, arguments, close) ||
        SkipSpaces(call, close + 1) != call.size())
        return {};
    // Quotes stay on an argument, so the literal '?' is not taken for a marker.
    const auto isMarker = [](std::string_view argument) { return Trim(argument) == "?"; };
    CallOutputs outputs = CallOutputs::None;
    if (returnValue) {
        outputs = CallOutputs::ReturnValue;
    } else if (arguments.size() >= 2 && isMarker(arguments[arguments.size() - 1]) &&
               isMarker(arguments[arguments.size() - 2])) {
        // p(1, ?, ?) lands here, while p(?) and p(?, 5) have markers in places that no kind of
        // output covers and get an empty query.
        outputs = CallOutputs::MessageAndCode;
    } else if (std::any_of(arguments.begin(), arguments.end(), isMarker)) {
        return {};
    }
    const std::string name = routine->schema ? *routine->schema + "." + routine->name : routine->name;
    // The argument text stays in one piece, markers included, because it is handed on as a single
    // literal.
    const std::string_view given = Trim(call.substr(open + 1, close - open - 1));
    // A system procedure of SQL Server is no routine of the program's: the
    // compatibility function of its name answers.
    if (dialect == Dialect::SqlServer && !routine->schema && Upper(routine->name).rfind("SP_", 0) == 0 &&
        outputs != CallOutputs::MessageAndCode)
        return {"SELECT public." + Lower(routine->name) + "(" + std::string(given) + ")", outputs};
    // Oracle runs the call as a block, which does not compile for a procedure
    // asked for a return value or a function asked for none.
    const std::string recorded =
        dialect == Dialect::Oracle
            ? "FROM public.kel_stand_oracle_call(" + QuotedLiteral(name) + ", " + QuotedLiteral(given) + ", " +
                  (returnValue ? "true" : "false") + ")"
            : "FROM public.kel_stand_call(" + QuotedLiteral(name) + ", " + QuotedLiteral(given) + ")";
    // The message comes before the code because columns answer output parameters in order. A call
    // without outputs still selects the code; the None beside the query says that nothing is to be
    // read from it.
    return {outputs == CallOutputs::MessageAndCode ? "SELECT result_message, result_code " + recorded
                                                   : "SELECT result_code " + recorded,
            outputs};
}

bool NativeCodeOf(std::string_view message, int& code)
{
    static constexpr std::string_view kMarker = "kel_stand_native=";
    const size_t at = message.find(kMarker);
    if (at == std::string_view::npos)
        return false;
    // The copy gives strtol the terminating zero that a string_view does not promise. Near the end
    // of the message substr simply returns fewer characters.
    const std::string digits(message.substr(at + kMarker.size(), 12));
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, 10);
    // No digits were read after the marker; the caller's code is left untouched. With "-3804;" the
    // reading stops at the semicolon and gives -3804.
    if (end == digits.c_str())
        return false;
    code = static_cast<int>(value);
    return true;
}

int LockNotAvailableNativeCode(Dialect dialect)
{
    switch (dialect) {
        case Dialect::SqlServer:
            return 1222;
        case Dialect::Oracle:
            return 54;
        case Dialect::Teradata:
            return 7423;
        case Dialect::Db2:
            return -911;
        // Named instead of covered by a default label, so that compilers which warn about
        // unhandled enumerators can point here when a dialect is added.
        case Dialect::None:
            break;
    }
    return 0;
}

}  // namespace Orvalin::Stand
