// The default UI configurations and the example browse script the
// deployment stores when an application needs them and the repository has
// none. Fixed texts: the configurations in their stored form (without the
// name, type and description, which have columns of their own), written by
// hand in the order the user interface shows their members.
#include <string_view>

#include "MetaAccess/VqlMetaCom.h"

namespace Orvalin {
namespace {

// The example browse script of the "Example SQL ODBC Connection"
// configuration, as PowerShell runs it; the $VQL_SRCCFG_...$ tokens take the
// connection's values before it runs.
constexpr std::wstring_view kExampleBrowseScript =
    LR"PS1(#==============================================================================
# Example browse script
#==============================================================================
# This is an example browse script for the "Example SQL ODBC Connection"
# connection UI configuration. It reads the tables and columns of a SQL
# Server database through ODBC and hands them to the user interface as JSON,
# so that they can be browsed and dragged onto load tables.
#
# To use it, create in the user interface:
#   1. a connection UI configuration named "Example SQL ODBC Connection" of
#      the type ConnectionProperties, with the text box fields
#      sourceDatabase, schemaFilter and connectionString;
#   2. a load table UI configuration of the type LoadTableProperties, with
#      the text box field sourceDatabase;
#   3. a column UI configuration of the type ColumnProperties, with the text
#      box field sourceCollation;
#   4. a connection of the type "Example SQL ODBC Connection", with its
#      fields filled in and this script chosen as its browse script;
#   5. load tables dragged from the tree of that connection onto the
#      drawing, which then take the load table UI configuration.
#
# The script writes two lines: 1 and the JSON of the tables on one line when
# it found tables, or -2 and the reason when it found none or failed. The
# JSON is also written to output.json in the user's temporary folder.
#
# Load templates can refer to the connection type of a load table's source
# as table.loadInfo.sourceConnectionType.name, and to the values of the
# connection's fields as table.loadInfo.sourceConnectionPropertiesConfig.
#==============================================================================

Function Build-OutputJson {
  param ($columnInfo)

  # A text as a JSON string, or the literal null when it is missing.
  $text = { param ($value) if ($value -is [System.DBNull] -or $null -eq $value) { 'null' } else { '"' + ($value.ToString() -replace '\\', '\\' -replace '"', '\"') + '"' } }
  $number = { param ($value) if ($value -is [System.DBNull] -or $null -eq $value) { 'null' } else { $value.ToString() } }

  # The tree's layout and icons, then one member per schema holding one
  # member per table of that schema.
  $json = '{"treeViewLayout":"Tabular",' + "`n"
  $json += '"treeViewIcons":{"schema":"database.ico","table":"table.ico"}'

  $schemas = $columnInfo | Select-Object -ExpandProperty TABLE_SCHEMA -Unique
  foreach ($schema in $schemas) {
    $json += ',' + "`n" + (& $text $schema) + ':{'
    $schemaRows = $columnInfo | Where-Object { $_.TABLE_SCHEMA -eq $schema }
    $tables = $schemaRows | Select-Object -ExpandProperty TABLE_NAME -Unique
    $firstTable = $true

    foreach ($table in $tables) {
      if (-not $firstTable) {
        $json += ','
      }
      $firstTable = $false
      $json += "`n" + (& $text $table) + ':{'
      $json += '"name":' + (& $text $table) + ','
      $json += '"description":"",'
      $json += '"rowCount":0,'

      # The table's columns in their order.
      $json += '"columns":['
      $firstColumn = $true
      foreach ($column in ($schemaRows | Where-Object { $_.TABLE_NAME -eq $table })) {
        if (-not $firstColumn) {
          $json += ','
        }
        $firstColumn = $false
        # A missing length, scale or precision is null.
        $nullAllowed = 'true'
        if ($column.IS_NULLABLE -eq 'NO') {
          $nullAllowed = 'false'
        }
        $json += "`n" + '{"name":' + (& $text $column.COLUMN_NAME) + ','
        $json += '"dataType":' + (& $text $column.DATA_TYPE) + ','
        $json += '"dataTypeLength":' + (& $number $column.CHARACTER_MAXIMUM_LENGTH) + ','
        $json += '"dataTypeScale":' + (& $number $column.NUMERIC_SCALE) + ','
        $json += '"dataTypePrecision":' + (& $number $column.PRECISION) + ','
        $json += '"nullAllowed":' + $nullAllowed + ','
        $json += '"defaultValue":' + (& $text $column.COLUMN_DEFAULT) + ','
        $json += '"description":' + (& $text ('description of ' + $column.COLUMN_NAME)) + ','
        $json += '"displayName":' + (& $text ('display as ' + $column.COLUMN_NAME)) + ','
        $json += '"format":"",'
        $json += '"additive":false,'
        $json += '"numeric":false,'
        $json += '"attribute":false,'
        $json += '"sourceTable":' + (& $text $table) + ','
        $json += '"sourceColumn":' + (& $text $column.COLUMN_NAME) + ','
        $json += '"transform":"",'
        $json += '"transformType":"",'
        $json += '"uiConfigColumnProperties":{"sourceCollation":' + (& $text $column.COLLATION_NAME) + '}}'
      }
      $json += '],'

      # How the table is loaded: file loader and source file settings, then
      # the source of the rows.
      $json += "`n" + '"loadInfo":{'
      $json += '"fileLoaderOptions":"",'
      $json += '"fileParsed":false,'
      $json += '"sourceFileName":"",'
      $json += '"sourceFilePath":"",'
      $json += '"sourceFileOptions":"",'
      $json += '"characterSet":"",'
      $json += '"fieldDelimiter":",",'
      $json += '"recordDelimiter":"",'
      $json += '"fieldEnclosure":"",'
      $json += '"escapeCharacter":"",'
      $json += '"headerLine":true,'
      $json += '"nonStringEnclosure":false,'
      $json += '"sourceSchema":' + (& $text $schema) + ','
      $json += '"sourceTables":' + (& $text ($schema + '.' + $table)) + ','
      $json += '"whereAndGroupByClauses":"Where 1=1"},'

      # The source database as the load table's UI configuration holds it.
      $json += "`n" + '"uiConfigLoadTableProperties":{"sourceDatabase":' + (& $text $columnInfo[0].TABLE_CATALOG) + '}}'
    }
    $json += '}'
  }
  $json += "`n" + '}'

  # Line breaks only between tables and columns, for whoever reads the copy.
  return $json
}

#==============================================================================
# Main program
#==============================================================================

# The values of the connection's fields, put in before the script runs.
$sourceDatabase = '$VQL_SRCCFG_sourceDatabase$'
$schemaFilter = '$VQL_SRCCFG_schemaFilter$'

# The schema filter is a comma-separated list of schema names.
$schemaCondition = ''
if ($schemaFilter.Trim() -ne '') {
  $schemaList = ($schemaFilter.Split(',') | ForEach-Object { "'" + $_.Trim().Replace("'", "''") + "'" }) -join ','
  $schemaCondition = ' AND TABLE_SCHEMA IN (' + $schemaList + ')'
}

# Every column of every table of the source database outside the system
# schemas, in the order of the tables and of their columns.
$query = 'SELECT TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, ORDINAL_POSITION, COLUMN_NAME, DATA_TYPE,' +
  ' CHARACTER_MAXIMUM_LENGTH,' +
  ' COALESCE(NUMERIC_PRECISION, DATETIME_PRECISION, CHARACTER_MAXIMUM_LENGTH) AS PRECISION,' +
  ' NUMERIC_SCALE, COLUMN_DEFAULT, IS_NULLABLE, COLLATION_NAME' +
  ' FROM information_schema.columns' +
  ' WHERE TABLE_CATALOG = ''' + $sourceDatabase.Replace("'", "''") + '''' +
  ' AND TABLE_SCHEMA NOT IN (''INFORMATION_SCHEMA'', ''sys'')' + $schemaCondition +
  ' ORDER BY TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, ORDINAL_POSITION'

# Read the columns through ODBC.
try {
  $connection = New-Object System.Data.Odbc.OdbcConnection
  $connection.ConnectionString = '$VQL_SRCCFG_connectionString$'
  $connection.Open()
  $command = New-Object System.Data.Odbc.OdbcCommand($query, $connection)
  $adapter = New-Object System.Data.Odbc.OdbcDataAdapter($command)
  $dataSet = New-Object System.Data.DataSet
  [void]$adapter.Fill($dataSet)
  $connection.Close()

  $rows = $dataSet.Tables[0].Rows
  if ($rows.Count -eq 0) {
    # Nothing to browse: -2, then why.
    Write-Output -2
    Write-Output ('No objects found using query: ' + $query)
  }
  else {
    $json = Build-OutputJson $rows

    # The caller reads the second line of the output as its whole input.
    Write-Output 1
    Write-Output ($json -replace "`r", '' -replace "`n", '')

    # A copy to look at.
    $json | Out-File -FilePath (Join-Path $env:TEMP 'output.json') -Encoding utf8
  }
}
catch {
  # The query failed: -2, then the exception.
  Write-Output -2
  Write-Output $_.Exception.ToString()
}
finally {
  if ($null -ne $connection) { $connection.Dispose() }
}
)PS1";

}  // namespace

CString CVqlMetaCom::DefaultConnectionUiConfigJson()
{
    CString json = LR"({"ConnectionProperties" : {"connectionPropertiesType" : "Source", )";
    json += LR"("orvalinFieldVisibility" : {"administratorUserID" : false, "administratorUserPassword" : false, )";
    json += LR"("databaseID" : false, "databaseType" : false, "dbServerHomeDirectory" : false, )";
    json += LR"("defaultSchemaForBrowsing" : false, "extractUserID" : false, "extractUserPassword" : false, )";
    json += LR"("odbcDataSourceName" : false, "windowsHostName" : false, "windowsUser" : false, )";
    json += LR"("windowsUserPassword" : false, "workDirectory" : false}}, )";
    json += LR"("uiConfigFields" : [{"description" : "For token replacement in script's use:\r\n)";
    json += LR"($VQL_SRCCFG_simpleTextBox$", "displayName" : "Simple text box", "documentation" : false, )";
    json += LR"("encryption" : "none", "group" : "Example Text Box Fields", "masked" : false, )";
    json += LR"("name" : "simpleTextBox", "order" : 100, "page" : "Properties", "required" : false, )";
    json += LR"("setEnvVarForScripts" : false, "textBoxSettings" : {"default" : "This is my default text", )";
    json += LR"("length" : 64, "multiLineEdit" : false}, "type" : "textBox"}]})";
    return json;
}

CString CVqlMetaCom::DefaultLoadTableUiConfigJson()
{
    CString json = LR"({"LoadTableProperties" : {"orvalinFieldVisibility" : {"sourceTab" : {)";
    json += LR"("databaseSourceOptions" : false, "loaderOptions" : true, "sourceFileOptions" : true, )";
    json += LR"("sqoopOptions" : false, "ssisOptions" : false, "tptOptions" : false, )";
    json += LR"("triggerFileOptions" : false}}}, )";
    json += LR"("uiConfigFields" : [{"description" : )";
    json += LR"("Access in templates with {{ table.loadInfo.uiConfigLoadProperties.simpleTextBox }}", )";
    json += LR"("displayName" : "Simple text box", "documentation" : false, "group" : "Example Text Box Fields", )";
    json += LR"("name" : "simpleTextBox", "order" : 100, "page" : "Source", "required" : false, )";
    json += LR"("textBoxSettings" : {"default" : "This is my default", "length" : 256, "multiLineEdit" : false}, )";
    json += LR"("type" : "textBox"}]})";
    return json;
}

CString CVqlMetaCom::DefaultColumnUiConfigJson()
{
    CString json = LR"({"uiConfigFields" : [{"description" : )";
    json += LR"("Access in templates with {{ column.uiConfigColumnProperties.simpleTextBox }}", )";
    json += LR"("displayName" : "Simple text box", "documentation" : false, "group" : "Example Text Box Fields", )";
    json += LR"("masked" : false, "name" : "simpleTextBox", "order" : 100, "page" : "Source", "required" : false, )";
    json += LR"("textBoxSettings" : {"default" : "This is my default", "length" : 256, "multiLineEdit" : false}, )";
    json += LR"("type" : "textBox"}]})";
    return json;
}

void CVqlMetaCom::ExampleBrowseScriptText(std::vector<CString>& lines)
{
    for (std::size_t start = 0; start < kExampleBrowseScript.size();) {
        const std::size_t end = kExampleBrowseScript.find(L'\n', start);
        lines.emplace_back(kExampleBrowseScript.substr(start, end + 1 - start));
        start = end + 1;
    }
}

}  // namespace Orvalin
