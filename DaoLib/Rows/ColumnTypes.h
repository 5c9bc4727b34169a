#pragma once
// The four kinds of row member. 32-bit ODBC integers are int32_t on every
// platform; text members hold UTF-16 units and count their width in them.
#include <cstdint>

#include "RdbmsLib/DataTypes.h"
#include "RdbmsLib/IStatement.h"

namespace Orvalin::Dao {

using IntegerColumn = Rdbms::ScalarDataType<std::int32_t, SQL_C_SLONG>;
using ShortColumn = Rdbms::ScalarDataType<std::int16_t, SQL_C_SSHORT>;
using TimestampColumn = Rdbms::ScalarDataType<SQL_TIMESTAMP_STRUCT, SQL_C_TIMESTAMP>;
using TextColumn = Rdbms::CompoundDataType<wchar_t, SQL_C_WCHAR>;

}  // namespace Orvalin::Dao
