/*
 * Builds, as plain strings, what bteq, sqlldr, bcp and Db2's LOAD are run with, and turns diverted
 * insert statements into the rows those programs read. NativeLoadFilePaths fixes the file names,
 * and the batch and control texts point at the same paths, so the data has to be written there
 * before a batch runs. Rows pass through LineValues, which drops line breaks; the Oracle control
 * text and PendingRoutineLine put one back. User and password appear in the batch texts only as
 * KEL_META_USER and KEL_META_PWD, which must be set in the environment when the batch runs.
 */
#include "Deployment/NativeLoadTexts.h"

#include <algorithm>
#include <cwctype>

#include "CommonLib/TextHelpers.h"
#include "Deployment/Xml/XapText.h"

namespace Orvalin::Deployment {

namespace {

// IsBatchSafeValue accepts "/" and refuses a backslash, so paths built with another separator
// would no longer agree with the folder check.
const wchar_t NativeLoadSeparator = L'/';

std::wstring TrimmedRight(std::wstring text)
{
    while (!text.empty() && std::iswspace(static_cast<wint_t>(text.back())))
        text.pop_back();
    return text;
}

// The text after the first "values (" (all of it without one), ended
// `dropAtEnd` characters before the last ")".
std::wstring_view ValueList(std::wstring_view statement, std::size_t dropAtEnd)
{
    // With `dropAtEnd` 1, "insert into t values (7,1, 'a(b)')" gives "7,1, 'a(b)": the last ")" is
    // the list's own, and the closing quote before it goes too.
    std::wstring_view text = statement;
    const std::size_t values = text.find(L"values (");
    if (values != std::wstring_view::npos)
        text.remove_prefix(values + 8);
    // A ")" nearer to the start than `dropAtEnd` gives an empty list; the unsigned difference
    // would otherwise wrap to a huge length.
    const std::size_t close = text.rfind(L')');
    if (close != std::wstring_view::npos)
        text = text.substr(0, close >= dropAtEnd ? close - dropAtEnd : 0);
    return text;
}

// SQL Server's text for the key of the routine just inserted.
constexpr std::wstring_view SqlServerCurrentKey = L"IDENT_CURRENT('vq_obj_object')";

// The value list of a line insert (ValueList) written into `values` without
// its line breaks, each "''" then one quote when `pairQuotes` (as the text
// without the breaks pairs them), and `newObjectKeyText` for each `keyToken`.
// A native load diverts a million lines here: the list goes into the
// caller's buffer, a line without breaks in runs between its quotes.
void LineValues(std::wstring_view statement, std::size_t dropAtEnd, bool pairQuotes, std::wstring_view keyToken,
                std::wstring_view newObjectKeyText, std::wstring& values)
{
    // The buffer is emptied before the statement is read, so `statement` must not be a view into
    // `values`.
    values.clear();
    const std::wstring_view list = ValueList(statement, dropAtEnd);
    if (list.find(L'\n') == std::wstring_view::npos && list.find(L'\r') == std::wstring_view::npos) {
        std::size_t from = 0;
        // "'it''s'" comes out as "'it's'": the run "it'" is copied with its first quote, and
        // `from` steps over the second.
        if (pairQuotes)
            for (std::size_t quote = list.find(L'\''); quote != std::wstring_view::npos;
                 quote = list.find(L'\'', from)) {
                values.append(list.substr(from, quote + 1 - from));
                from = quote + 1 < list.size() && list[quote + 1] == L'\'' ? quote + 2 : quote + 1;
            }
        values.append(list.substr(from));
    } else {
        // No more characters are written than read, so the list's length is room enough; the
        // resize at the end cuts what was not used.
        values.resize(list.size());
        wchar_t* at = values.data();
        bool quote = false;  // a quote read, not yet written
        for (const wchar_t c : list) {
            if (c == L'\n' || c == L'\r')
                continue;
            // Holding a quote back lets two quotes pair even when a line break stood between them,
            // since a skipped break leaves `quote` as it is.
            if (pairQuotes && c == L'\'') {
                if (quote)
                    *at++ = L'\'';
                quote = !quote;
                continue;
            }
            if (quote) {
                *at++ = L'\'';
                quote = false;
            }
            *at++ = c;
        }
        // A quote at the very end, such as the closing one of the line's text, is still held here.
        if (quote)
            *at++ = L'\'';
        values.resize(static_cast<std::size_t>(at - values.data()));
    }
    // The search goes on behind the inserted key, so a key text that itself held the token could
    // not make the loop endless.
    for (std::size_t key = values.find(keyToken); key != std::wstring::npos;
         key = values.find(keyToken, key + newObjectKeyText.size()))
        values.replace(key, keyToken.size(), newObjectKeyText);
}

}  // namespace

const wchar_t* const TeradataLoadSettings =
    L".Set Underline Off\n.Set Titledashes Off\n.Set RecordMode Off\n.Set Format Off\n"
    L".Set Pagebreak Off\n.Set EchoReq Off\n.Set Quiet On\n";

// The folder comes without a closing separator: "C:/t" gives "C:/t/app_sql.sql", while "C:/t/"
// would give two slashes.
NativeLoadPaths NativeLoadFilePaths(const std::wstring& folder)
{
    const std::wstring base = folder + NativeLoadSeparator;
    NativeLoadPaths paths;
    paths.Folder = folder;
    paths.Sql = base + L"app_sql.sql";
    paths.Log = base + L"app_sql.log";
    paths.Err = base + L"app_sql.err";
    paths.Bat = base + L"app_sql.bat";
    paths.Ctl = base + L"app_sql.ctl";
    paths.Bad = base + L"app_sql.bad";
    paths.Fmt = base + L"app_sql.fmt";
    paths.ScriptSql = base + L"app_sql_scr.sql";
    paths.ScriptCtl = base + L"app_sql_scr.ctl";
    paths.ScriptBat = base + L"app_sql_scr.bat";
    paths.ScriptLog = base + L"app_sql_scr.log";
    paths.ScriptFmt = base + L"app_sql_scr.fmt";
    return paths;
}

std::wstring TeradataBatchText(const std::wstring& tdpid, const std::wstring& password, const NativeLoadPaths& paths)
{
    // The password is only searched for the marker and never copied into the batch: "
    // $TDWallet(x)" selects the quoted form of the logon.
    std::wstring marker = TrimWhiteSpace(password);
    std::transform(marker.begin(), marker.end(), marker.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); });
    const bool wallet = marker.rfind(L"$tdwallet", 0) == 0;
    const std::wstring logon = wallet ? L".Logon " + tdpid + L"/%KEL_META_USER%,\"%KEL_META_PWD%\";"
                                      : L".Logon  " + tdpid + L"/%KEL_META_USER%,%KEL_META_PWD%;";
    // cmd expands a line's variables before it runs the line, so %errorlevel% needs a line after
    // the pipe, where it is the exit code of bteq, the pipe's last program. The blank before ">"
    // keeps a code such as 2 from being read as a handle number.
    return L"@echo off\n(echo " + logon + L" && echo .run file " + paths.Sql + L" ) | bteq > " + paths.Log +
           L" 2>&1\necho %errorlevel% > " + paths.Err + L"\n";
}

std::wstring OracleConnectText(const std::wstring& tnsName, const std::wstring& server, const std::wstring& dsn)
{
    for (const std::wstring* name : {&tnsName, &server, &dsn})
        if (!name->empty())
            return L"@" + *name;
    return {};
}

std::wstring OracleBatchText(const NativeLoadPaths& paths, const std::wstring& prefix, const std::wstring& connect,
                             bool script)
{
    // Procedure and script loads have their own control, data and log files, but both name the
    // same bad file.
    const std::wstring& ctl = script ? paths.ScriptCtl : paths.Ctl;
    const std::wstring& sql = script ? paths.ScriptSql : paths.Sql;
    const std::wstring& log = script ? paths.ScriptLog : paths.Log;
    const std::wstring table = script ? L"vq_scr_line" : L"vq_pro_line";
    const std::wstring column = script ? L"sl_" : L"pl_";
    // The first echo writes with ">" and so starts the control file anew; the others append, and
    // their order is the order of its lines. chr(10) gives each stored line the line feed its data
    // row lacks. cmd takes "> NUL" out of the sqlldr line, so control= and log= still reach the
    // program.
    return L"@echo off\n"
           L"echo load data >" +
           ctl + L"\necho infile '" + sql + L"' >>" + ctl + L"\necho badfile '" + paths.Bad + L"' >>" + ctl +
           L"\necho append into table " + prefix + table + L" >>" + ctl +
           L"\necho fields terminated by \",\" optionally enclosed by \"'\"  >>" + ctl + L"\necho ( >>" + ctl +
           L"\necho  " + column + L"obj_key,  >>" + ctl + L"\necho  " + column + L"line_no,  >>" + ctl + L"\necho  " +
           column + L"line  \":" + column + L"line||chr(10)\" >>" + ctl + L"\necho ) >>" + ctl +
           L"\nsqlldr userid=%KEL_META_USER%/\\\"%KEL_META_PWD%\\\"" + connect + L" > NUL control=" + ctl +
           L" silent=header,feedback log=" + log + L"\nexit\n";
}

std::wstring SqlServerFormatText(bool script)
{
    const std::wstring column = script ? L"sl_" : L"pl_";
    // The second line is the number of field rows below it and has to change with them.
    std::wstring text = script ? L"8.0\r\n3\r\n" : L"8.0\r\n4\r\n";
    text += L"1\tSQLCHAR\t0\t4\t\",\"\t1\t" + column + L"obj_key\t\"\"\r\n";
    text += L"2\tSQLCHAR\t0\t4\t\",\"\t2\t" + column + L"line_no\t\"\"\r\n";
    // bcp ends the third field at a carriage return and line feed, so the data rows need that line
    // end, and the line's text must hold no break of its own.
    text += L"3\tSQLCHAR\t0\t4000\t\"\\r\\n\"\t3\t" + column + L"line\t\tSQL_Latin1_General_CP1_CI_AS\r\n";
    // Column number 0 tells bcp to load nothing into pl_auto; with no length and no terminator the
    // field takes nothing from the data file either.
    if (!script)
        text += L"4\tSQLCHAR\t0\t0\t\"\"\t0\tpl_auto\t\t\"\"\r\n";
    return text;
}

std::wstring SqlServerBatchText(const NativeLoadPaths& paths, const std::wstring& database, bool emptyPassword,
                                const std::wstring& server, bool script)
{
    const std::wstring auth = emptyPassword ? L" -T " : L" -U %KEL_META_USER%  -P %KEL_META_PWD% ";
    const std::wstring serverOption = server.empty() ? L"" : L" -S" + server;
    // Both loads append to the one Log, where Oracle and Db2 give scripts a ScriptLog. The ".."
    // leaves the schema out, so the user's default one applies.
    return L"@echo off\ncd " + paths.Folder + L"\nbcp " + database + L".." +
           (script ? L"vq_scr_line" : L"vq_pro_line") + L" in " + (script ? paths.ScriptSql : paths.Sql) + auth +
           serverOption + L" -f " + (script ? paths.ScriptFmt : paths.Fmt) + L" >> " + paths.Log + L"\nexit\n";
}

std::wstring Db2BatchText(const NativeLoadPaths& paths, const std::wstring& database, const std::wstring& prefix,
                          bool emptyPassword, bool script)
{
    const std::wstring& ctl = script ? paths.ScriptCtl : paths.Ctl;
    const std::wstring column = script ? L"sl_" : L"pl_";
    const std::wstring user = emptyPassword ? L"" : L" USER %KEL_META_USER% USING %KEL_META_PWD%";
    // With -t db2 reads up to a ";", so the lines from LOAD to NONRECOVERABLE form one statement.
    // CHARDEL'' makes the single quote the delimiter, inside which a doubled quote stands for one;
    // that is why ExtractLoadValues leaves Db2 rows unpaired. -w keeps the batch waiting until db2
    // has ended.
    return L"@echo off\necho CONNECT TO " + database + user + L"; > " + ctl + L"\necho LOAD CLIENT FROM " +
           (script ? paths.ScriptSql : paths.Sql) + L" OF DEL  >> " + ctl + L"\necho MODIFIED BY CHARDEL'' >> " + ctl +
           L"\necho METHOD P (1, 2, 3) >> " + ctl + L"\necho INSERT INTO " + prefix +
           (script ? L"vq_scr_line" : L"vq_pro_line") + L" >>" + ctl + L"\necho ( " + column + L"obj_key >> " + ctl +
           L"\necho , " + column + L"line_no >> " + ctl + L"\necho , " + column + L"line >> " + ctl + L"\necho ) >> " +
           ctl + L"\necho NONRECOVERABLE; >> " + ctl + L"\necho TERMINATE; >> " + ctl + L"\ndb2cmd -c -w db2 -t -f " +
           ctl + L" -r " + (script ? paths.ScriptLog : paths.Log) + L"\nexit\n";
}

std::wstring WithCarriageReturns(const std::wstring& text)
{
    // The text should hold bare line feeds: "a\r\n" would become "a\r\r\n", so
    // SqlServerFormatText, which already ends its lines in both, does not need this.
    return ReplaceAll(text, L"\n", L"\r\n");
}

bool ExtractLoadValues(NativeLoadRdbms rdbms, std::wstring_view statement, std::wstring_view newObjectKeyText,
                       std::wstring& values)
{
    switch (rdbms) {
        case NativeLoadRdbms::Oracle:
            LineValues(statement, 0, true, L"vq_obj_object_seq.currval", newObjectKeyText, values);
            return true;
        case NativeLoadRdbms::SqlServer: {
            // For key "42", "values (IDENT_CURRENT('vq_obj_object'),1, 'it''s')" becomes "42,1,
            // 'it's" here and "42,1,it's" after the erase. Only the first ", '" is touched, so the
            // same characters inside the line's text stay.
            LineValues(statement, 1, true, SqlServerCurrentKey, newObjectKeyText, values);
            // The line's text follows the second field's comma at once, as bcp
            // reads it: the blank and the opening quote before it go.
            const std::size_t quoted = values.find(L", '");
            if (quoted != std::wstring::npos)
                values.erase(quoted + 1, 2);
            return true;
        }
        case NativeLoadRdbms::Db2:
            LineValues(statement, 0, false, L"_VQ&OBJKEY_CURRENT_", newObjectKeyText, values);
            return true;
        default:
            // The caller's buffer may still hold the row before, which must not pass for this one.
            values.clear();
            return false;
    }
}

std::wstring PendingRoutineLine(const std::wstring& statement, const std::wstring& newObjectKeyText)
{
    std::wstring text;
    LineValues(statement, 1, true, SqlServerCurrentKey, newObjectKeyText, text);
    // "values (IDENT_CURRENT('vq_obj_object'),2, 'x = 1')" leaves "x = 1": the three characters ",
    // '" go with all that precedes them. A list without them is kept whole.
    const std::size_t quote = text.find(L", '");
    if (quote != std::wstring::npos)
        text.erase(0, quote + 3);
    return text + L"\n";
}

std::wstring TeradataBatchStatement(const std::wstring& statement)
{
    std::wstring text = TrimmedRight(statement);
    // "... 'abc ')" becomes "... 'abc'||X'0A')": blanks at the end of the line's own text go as
    // well. A statement that ends otherwise is only trimmed on the right.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, L"')") == 0) {
        text = TrimmedRight(text.substr(0, text.size() - 2));
        text += L"'||X'0A')";
    }
    return text;
}

bool IsBatchSafeValue(const std::wstring& value)
{
    // An empty value passes. Blanks, "%", "&", quotes and letters outside ASCII do not, as cmd
    // could split, expand or re-encode them.
    return std::all_of(value.begin(), value.end(), [](wchar_t c) {
        return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
               std::wstring_view(L"._-/:@$#").find(c) != std::wstring_view::npos;
    });
}

std::optional<std::wstring> NativeLoadUnavailableReason(const NativeLoadConditions& conditions)
{
    // The checks run in order and the first reason found is the one returned, so those that hold
    // for every RDBMS come first.
    if (TrimWhiteSpace(conditions.CommandInterpreter).empty())
        return L"no command interpreter is named by ComSpec";
    if (conditions.DuplicateObjects)
        return L"the application holds duplicate procedures or scripts";
    const bool password = !conditions.Password.empty();
    switch (conditions.Rdbms) {
        case NativeLoadRdbms::Teradata:
            if (!IsBatchSafeValue(conditions.Tdpid))
                return L"the TDPID holds characters a batch file cannot carry";
            return std::nullopt;
        case NativeLoadRdbms::SqlServer:
            if (password)
                return L"bcp would be given the repository password on its command line";
            // An empty server name passes, and SqlServerBatchText then leaves out -S.
            if (!IsBatchSafeValue(conditions.Database) || !IsBatchSafeValue(conditions.Server))
                return L"the repository database or server name holds characters a batch file cannot carry";
            return std::nullopt;
        case NativeLoadRdbms::Oracle:
            if (password)
                return L"sqlldr would be given the repository password on its command line";
            if (!IsBatchSafeValue(conditions.Prefix) || !IsBatchSafeValue(conditions.Connect))
                return L"the repository table prefix or connection name holds characters a batch file cannot "
                       L"carry";
            return std::nullopt;
        case NativeLoadRdbms::Db2:
            // cmd expands %KEL_META_PWD% while the batch's echo lines write the control file, so
            // the password itself would end up on disk.
            if (password)
                return L"the Db2 command file would hold the repository password";
            if (!IsBatchSafeValue(conditions.Database) || !IsBatchSafeValue(conditions.Prefix))
                return L"the repository database name or table prefix holds characters a batch file cannot carry";
            return std::nullopt;
        // No reason here does not mean that a load exists: ExtractLoadValues still returns false
        // for Other.
        case NativeLoadRdbms::Other:
            break;
    }
    return std::nullopt;
}

std::optional<std::wstring> NativeLoadFolderUnavailableReason(const std::wstring& folder)
{
    // The file names put behind the folder are fixed and within the accepted characters, so
    // testing the folder covers every path. "C:/Temp" passes; "C:\Temp" and "C:/My Files" do not.
    if (!IsBatchSafeValue(folder))
        return L"the load folder's path holds characters a batch file cannot carry";
    return std::nullopt;
}

}  // namespace Orvalin::Deployment
