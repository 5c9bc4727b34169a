/*
 * Builds the command-line option tables for creating and changing a connection, binding each value
 * option to a field of one ConnectionArguments object. Options known to several commands go in by
 * OptionId, while those particular to connections go in by spelled name through the chained
 * LocalOptions helper. BuildConnectionOptionGroups fills six titled groups, and
 * BuildConnectionOptionDescription nests them in order under one heading for the verb. The tables
 * hold addresses of the fields, not copies, so the arguments object must stay alive and in place
 * until parsing has finished and po::notify has written the values. Nothing here reads a value or
 * checks one option against another.
 */
#include <boost/program_options.hpp>

#include <string>
#include <vector>

#include "KelCli/Commands/Connection/ConnectionArguments.h"
#include "KelCli/Framework/Options.h"

namespace po = boost::program_options;

namespace Orvalin::KelCli {

namespace {

// For free text. The wchar_t form of the option value keeps the text wide from the command line to
// the field, so names and passwords outside the local code page are not narrowed on the way. The
// result is a bare pointer because the option library takes ownership of a value semantic once it
// is attached to an option; it must therefore be attached exactly once.
po::typed_value<std::wstring, wchar_t>* TextValue(std::wstring& target)
{
    return po::wvalue<std::wstring>(&target);
}

// For fields that are not plain wide text, such as types, architectures and ports. Value is
// deduced from the field, so changing the field's type in ConnectionArguments changes the
// conversion here without touching the table.
template <typename Value>
po::typed_value<Value>* Typed(Value& target)
{
    return Utf8Value<Value>(&target);
}

// Declares the options of add and modify that no other command takes, one
// call to a line as the option library's own tables read.
class LocalOptions {
public:
    // Keeps a reference to the group, so a temporary LocalOptions is enough: it disappears at the
    // end of the statement while the options it added stay in the group. A second LocalOptions on
    // the same group appends after the first.
    explicit LocalOptions(OptionGroup& group) : m_group(group) {}

    // Returns itself so that one bracketed call can follow another, as with add_options() in the
    // option library. Help is a string reference so that both literals and texts assembled on the
    // spot are accepted.
    LocalOptions& operator()(const char* names, const po::value_semantic* semantic, const std::string& help)
    {
        // The help pointer, and for the numbered documentation options the name pointer too,
        // refers to a temporary string that dies when the table statement ends. AddLocal has to be
        // finished with both by then; storing the bare pointers would leave them dangling.
        m_group.AddLocal(names, semantic, help.c_str());
        return *this;
    }

private:
    OptionGroup& m_group;
};

}  // namespace

// Takes the arguments by non-const reference because parsing later writes into them. The order of
// the calls is the order in which options join their group, so a new option belongs beside its
// relatives.
std::vector<OptionGroup> BuildConnectionOptionGroups(ConnectionArguments& a)
{
    // The option tables read best one option to a line.
    // clang-format off
    OptionGroup general("General Arguments");
    // The name is the one option declared with Require; the others are added as optional. That
    // lets a modify name just the settings it changes.
    general.Add<OptionId::Help>().Require<OptionId::NameOnly>(a.Name, "The name of the connection");
    // The connection type is optional to the parser even though a new connection may need one:
    // that rule depends on the verb and is left to CheckConnectionTypeRules with its typeRequired
    // flag. The default of 32 in the architecture's help is text for the user; this table sets no
    // default value.
    LocalOptions{general}
        ("con-type", Typed(a.ConType),
         "The type of the connection. Either database, hadoop, msas, odbc, unix or windows")
        ("odbc-source", TextValue(a.OdbcSource), "The system DSN to use from the OS's ODBC settings")
        ("odbc-source-arch", Typed(a.OdbcSourceArch),
         "The architecture of the system DSN. Valid values are 32 and 64. Defaults to 32 if not specified.")
        ("method", TextValue(a.Method), "The login method to use")
        ("host-id", TextValue(a.HostId), "The host ID of remote machine")
        ("db-link-id", TextValue(a.DbLinkId), "The database link ID that identifies a database this connection will use")
        ("db-id", TextValue(a.DbId), "Source database ID or database name (Oracle SID, TNS Name, Teradata TDPID)")
        ("db-type", Typed(a.DbType),
         "The type of database this connection represents, Either local, other, sqlserver, db2, teradata, oracle, "
         "netezza, greenplum, hive, msasmultidim, pdw, msastabular, or custom")
        ("db-home", TextValue(a.DbHome),
         "The database home directory if it is different than the standard home directory")
        ("extract-user-id", TextValue(a.ExtractUserId),
         "The user ID this connection will use when logging in as a non-admin")
        ("extract-pwd", TextValue(a.ExtractPwd), "The password this connection will use when logging in as a non-admin")
        ("admin-user-id", TextValue(a.AdminUserId), "The user ID this connection will use when logging in as an admin")
        ("admin-pwd", TextValue(a.AdminPwd), "The password this connection will use when logging in as an admin")
        ;
    // A shared option goes through the group's own Add, which LocalOptions does not offer, so the
    // chain stops here and resumes below. Splitting it this way keeps the working directory
    // between the admin password and the login actions.
    general.Add<OptionId::WorkDir>(a.WorkDir, "A path to a local writeable directory to store temporary files");
    LocalOptions{general}
        ("pre-login-act", TextValue(a.PreLoginAct), "The action to run before logging into the remote host")
        ("post-login-act", TextValue(a.PostLoginAct), "The action to run after logging into the remote host")
        ("login-prompt", TextValue(a.LoginPrompt), "The login prompt to look for on the remote unix host")
        ("pwd-prompt", TextValue(a.PwdPrompt), "The password prompt to look for on the remote unix host")
        ("command-prompt", TextValue(a.CommandPrompt), "Unix command prompt or the tail-end of that prompt (typically $)")
        ("server", TextValue(a.Server), "The name of the server to use");
    // Options count from one and the array from zero: i = 0 declares doc-1, bound to Doc[0], with
    // the help "Documentation field 1". Doc needs at least ConnectionDocumentationCount elements,
    // and they must not move afterwards, since their addresses are kept.
    for (std::size_t i = 0; i < ConnectionDocumentationCount; ++i) {
        const std::string number = std::to_string(i + 1);
        LocalOptions{general}(("doc-" + number).c_str(), TextValue(a.Doc[i]), "Documentation field " + number);
    }
    LocalOptions{general}("dtm-set-name", TextValue(a.DtmSetName), "The data type mapping set this connection will use");

    OptionGroup telnet("Telnet Arguments");
    LocalOptions{telnet}
        ("shell-type", Typed(a.ShellType), "The type of the unix shell. Either ssh or telnet")
        ("ssh-command", TextValue(a.SshCommand), "A command line that specifies how to run a local SSH program");

    const char* const viewTemplateHelp =
        "The default template that will be used to create views created that use this connection";
    // Starts with a space because it is joined directly to the statement's name in the lambda
    // below.
    const char* const placeholderSqlHelp = " SQL statement which should use KEL placeholder parameters (e.g. $OBJECT$)";
    // Gives the SQL template options one wording: generic("Row Count") yields "The generic syntax
    // of a Row Count SQL statement which should use KEL placeholder parameters (e.g. $OBJECT$)".
    // The bulk row count has its own text instead, as it covers all tables and names $DATABASE$.
    const auto generic = [placeholderSqlHelp](const char* what) {
        return std::string("The generic syntax of a ") + what + placeholderSqlHelp;
    };
    OptionGroup attributes("Attributes Arguments");
    // A bool_switch takes no value: its presence means true, and when it is absent notify writes
    // false to the field. The field alone therefore cannot tell an omitted switch from a false
    // one. The same holds for ssis-use-col-name and create-indexes further down.
    LocalOptions{attributes}
        ("meta-repo", po::bool_switch(&a.MetaRepo),
         "If specified, this connection will be considered the metadata repository connection")
        ("notes", TextValue(a.Notes), "Arbitrary notes associated with this connection")
        ;
    // Shared with the deploy command by their names.
    attributes
        .Add<OptionId::ConnectionDefaultLoadType>(
            a.DefaultLoadType,
            "The default load types to be used for load tables created with this connection are,  Database link load, "
            "Script based load, Integration services load, Externally loaded, Apache sqoop load, ODBC load")
        .Add<OptionId::DefaultLoadScriptConnection>(
            a.DefaultLoadScriptConnection,
            "The default script connection that will be used for load tables created with this connection")
        .Add<OptionId::DefaultLoadScriptTemplate>(
            a.DefaultLoadScriptTemplate,
            "The default template that will be used for load table scripts created with this connection");
    // The placeholders in the SQL options are kept as typed; nothing is substituted while parsing.
    // The two load port options are bound independently, so either can be given without the other
    // and their order is not compared here.
    LocalOptions{attributes}
        ("def-update-script-con", TextValue(a.DefUpdateScriptCon),
         "The default script connection that will be used for update scripts created with this connection")
        ("def-table-create-ddl-tem", TextValue(a.DefTableCreateDdlTem),
         "The default template that will be used to create tables created that use this connection")
        ("def-table-alter-ddl-tem", TextValue(a.DefTableAlterDdlTem), viewTemplateHelp)
        ("def-view-create-ddl-tem", TextValue(a.DefViewCreateDdlTem), viewTemplateHelp)
        ("def-index-create-ddl-tem", TextValue(a.DefIndexCreateDdlTem),
         "The default template that will be used to create indexes created that use this connection")
        ("def-index-drop-ddl-tem", TextValue(a.DefIndexDropDdlTem),
         "The default template that will be used to drop indexes created that use this connection")
        ("def-pre-load-action", TextValue(a.DefPreLoadAction),
         "The default action to execute before loading data into a load table")
        ("display-data-sql", TextValue(a.DisplayDataSql), generic("Display Data"))
        ("row-count-sql", TextValue(a.RowCountSql), generic("Row Count"))
        ("row-count-sql-bulk", TextValue(a.RowCountSqlBulk),
         "The SQL statement to return the table name, schema name and row count of all tables for the connection. "
         "Variable $DATABASE$ may be used.")
        ("drop-table-sql", TextValue(a.DropTableSql), generic("Drop Table"))
        ("drop-view-sql", TextValue(a.DropViewSql), generic("Drop View"))
        ("truncate-sql", TextValue(a.TruncateSql), generic("Truncate Table"))
        ("db-server", TextValue(a.DbServer),
         "Database Host/Server that's used in the GPLoad specification, or in sqlcmd command lines")
        ("db-port", TextValue(a.DbPort), "Database Port that's used in the GPLoad specification, or in sqlcmd command lines")
        ("function-set", TextValue(a.FunctionSet), "Function Set that is selected by default in the Transformation dialogs")
        ("load-host-id", TextValue(a.LoadHostId),
         "IP address or host name(s) that identifies the Loaders for unix connections")
        ("load-port-start", Typed(a.LoadPortStart), "Port Range start for Loaders on unix connections")
        ("load-port-end", Typed(a.LoadPortEnd), "Port Range end for Loaders on unix connections")
        ("ssis-staging-db", TextValue(a.SsisStagingDb),
         "The staging database to be used by either Microsoft SQL Server Integration Services (SSIS) or PDW file "
         "loads")
        ("ssis-use-col-name", po::bool_switch(&a.SsisUseColName),
         "Determines whether to use column names or column titles for SSIS loads. Teradata OLEDB driver by default "
         "returns titles")
        ("def-browser-schema", TextValue(a.DefBrowserSchema), "Default schema to use for browsing in KEL's browser pane")
        ("script-shell", TextValue(a.ScriptShell),
         "Path to the POSIX-compliant UNIX/Linux shell to use for generated scripts. Typically this will be /bin/ksh "
         "for UNIX hosts and /bin/sh for Linux hosts")
        ("tpt-hadoop-host", TextValue(a.TptHadoopHost),
         "IP address or host name (and optional port number) that identifies the Hadoop host to a TPT load routine")
        ("tpt-odbc-source", TextValue(a.TptOdbcSource),
         "The Teradata TPT compliant ODBC Data Source Name (DSN) that is to be used in the TPT Read Operator for TPT "
         "ODBC Loads")
        ("tpt-odbc-source-arch", Typed(a.TptOdbcSourceArch),
         "The architecture of the Teradata TPT DSN. Valid values are 32 and 64. Defaults to 32 if not specified.")
        ("msas-db-client-version", TextValue(a.MsasDbClientVersion),
         "Microsoft Analysis Services client version available for connecting to the SSAS database")
        ("create-indexes", po::bool_switch(&a.CreateIndexes),
         "If specified, KEL will create indexes when creating new objects on this connection")
        ("con-info-proc", TextValue(a.ConInfoProc),
         "The SQL Block Procedure used to query Table/Column information; should use KEL placeholder parameters "
         "(e.g. $DATABASE$, $SCHEMA$, $OBJECT$)")
        ("def-pre-load-sql", TextValue(a.DefPreLoadSql),
         "The default Pre-Load Action to use for Load Tables created on targets of this connection.");

    // Each connect string is taken whole as one text value and is not split into its parts, so on
    // the command line one containing spaces or semicolons has to be quoted for the shell.
    OptionGroup connectString("Connect String Arguments");
    LocalOptions{connectString}
        ("ssis-ole-db", TextValue(a.SsisOleDb),
         "The destination adapter to be used by Microsoft SQL Server Integration Services (SSIS) when connecting "
         "with OLE DB")
        ("ssis-sql-pdw", TextValue(a.SsisSqlPdw),
         "The destination adapter to be used by Microsoft SQL Server Integration Services (SSIS) when connecting "
         "with SQL PDW")
        ("ssas", TextValue(a.Ssas),
         "Connection string to be used by Microsoft Analysis Services (MSAS) to connect to the data warehouse")
        ("jdbc-con-string", TextValue(a.JdbcConString), "Connection string to be used by Hadrel (HGX)")
        ("jdbc-driver-class", TextValue(a.JdbcDriverClass), "JDBC driver class to be used by Hadrel (HGX)");

    // Completes the sentence for the eight encryption options: secMode("JDBC password") gives
    // "Whether or not to encrypt the JDBC password. Either encrypted or unencrypted".
    const auto secMode = [](const char* what) {
        return std::string("Whether or not to encrypt the ") + what + ". Either encrypted or unencrypted";
    };
    // The extract and admin modes here belong to credentials declared in the general group,
    // whereas the wallet and JDBC modes sit beside their own. A new credential needs its mode
    // option added here as well.
    OptionGroup authentication("Authentication Arguments");
    LocalOptions{authentication}
        ("td-wallet-user-id", TextValue(a.TdWalletUserId), "User ID for Teradata Wallet usage with Teradata Client tools")
        ("td-wallet-string", TextValue(a.TdWalletString),
         "Database Password to login as when using SQL Admin via the 'Connect using SQL Admin (as SQL Admin User)' "
         "context menu item")
        ("jdbc-user-id", TextValue(a.JdbcUserId), "User ID to login as when using JDBC via Hadrel (HGX)")
        ("jdbc-pwd", TextValue(a.JdbcPwd), "Password to login with when using JDBC via Hadrel (HGX)")
        ("def-odbc-user", Typed(a.DefOdbcUser),
         "The default credential method to use for browsing this connection. Either notset, extract or tdwallet")
        ("ext-user-sec-mode", Typed(a.ExtUserSecMode), secMode("extract user name"))
        ("ext-pwd-sec-mode", Typed(a.ExtPwdSecMode), secMode("extract password"))
        ("admin-user-sec-mode", Typed(a.AdminUserSecMode), secMode("admin user name"))
        ("admin-pwd-sec-mode", Typed(a.AdminPwdSecMode), secMode("admin password"))
        ("td-wallet-user-sec-mode", Typed(a.TdWalletUserSecMode), secMode("TD wallet user name"))
        ("td-wallet-string-sec-mode", Typed(a.TdWalletStringSecMode), secMode("TD wallet string"))
        ("jdbc-user-sec-mode", Typed(a.JdbcUserSecMode), secMode("JDBC user name"))
        ("jdbc-pwd-sec-mode", Typed(a.JdbcPwdSecMode), secMode("JDBC password"));

    OptionGroup versioning("Versioning Arguments");
    versioning.Add<OptionId::DisableVersioning>(a.DisableVersioning);

    // clang-format on
    return {general, telnet, attributes, connectString, authentication, versioning};
}

// The word goes into the heading as given: "Add" produces "Connection: Add Arguments". The
// returned description still points into the caller's arguments, so those must outlive it.
po::options_description BuildConnectionOptionDescription(ConnectionArguments& arguments, const std::string& word)
{
    OptionGroup description("Connection: " + word + " Arguments");
    // The vector of groups lives just as long as this loop, so whatever Nest keeps must not refer
    // back to its elements.
    for (const OptionGroup& group : BuildConnectionOptionGroups(arguments)) {
        description.Nest(group);
    }
    return description.Description();
}

}  // namespace Orvalin::KelCli
