#include "tests/stand/RepositorySchema.h"

#include <sstream>

namespace Orvalin::Stand {
namespace {

std::string ColumnType(const SchemaColumn& c)
{
    if (c.type == "varchar" || c.type == "char")
        return c.type + "(" + std::to_string(c.width) + ")";
    if (c.type == "decimal")
        return "numeric(" + std::to_string(c.precision) + ", " + std::to_string(c.scale) + ")";
    if (c.type == "float")
        return "double precision";
    if (c.type == "timestamp")
        return "timestamp(3)";
    return c.type;  // integer, smallint, bigint, text
}

}  // namespace

std::string SchemaSql(const std::vector<SchemaTable>& tables, const std::vector<std::string>& schemas)
{
    std::ostringstream sql;
    for (const auto& schema : schemas) {
        sql << "CREATE SCHEMA IF NOT EXISTS " << schema << ";\n";
        for (const auto& table : tables) {
            const std::string qualified = schema + "." + table.name;
            for (const auto& sequence : table.SequenceNames())
                sql << "CREATE SEQUENCE " << schema << "." << sequence << ";\n";
            sql << "CREATE TABLE " << qualified << " (";
            for (size_t i = 0; i < table.columns.size(); ++i) {
                const auto& c = table.columns[i];
                sql << (i ? ",\n  " : "\n  ") << c.name << " " << ColumnType(c) << (c.nullable ? "" : " NOT NULL");
            }
            if (!table.primaryKey.empty()) {
                sql << ",\n  PRIMARY KEY (";
                for (size_t i = 0; i < table.primaryKey.size(); ++i)
                    sql << (i ? ", " : "") << table.primaryKey[i];
                sql << ")";
            }
            sql << "\n);\n";
            // The secondary indexes a real repository carries: reads by an
            // object's key would otherwise scan the whole table.
            for (const auto& index : table.indexes) {
                sql << "CREATE " << (index.unique ? "UNIQUE " : "") << "INDEX " << index.name << " ON " << qualified
                    << " (";
                for (size_t i = 0; i < index.columns.size(); ++i)
                    sql << (i ? ", " : "") << index.columns[i];
                sql << ");\n";
            }
            if (table.identity) {
                sql << "CREATE TRIGGER " << table.name << "_identity BEFORE INSERT ON " << qualified
                    << " FOR EACH ROW EXECUTE FUNCTION public.kel_stand_fill_identity('" << *table.identity << "', '"
                    << schema << "." << table.SequenceName() << "');\n";
            }
        }
    }
    return sql.str();
}

}  // namespace Orvalin::Stand
