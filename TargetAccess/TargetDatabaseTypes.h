#pragma once
// The target database types of connections (the integer stored with a
// connection and carried by object records), as the target operations'
// files test them.
namespace Orvalin::TargetAccess::TargetDatabaseType {

inline constexpr int None = -1;
inline constexpr int Other = 1;
inline constexpr int SqlServer = 2;
inline constexpr int Db2 = 3;
inline constexpr int Teradata = 4;
inline constexpr int Oracle = 5;
inline constexpr int Netezza = 6;
inline constexpr int Greenplum = 7;
inline constexpr int Hive = 8;
inline constexpr int ParAccel = 10;
inline constexpr int Pdw = 11;
inline constexpr int Tabular = 12;
inline constexpr int Custom = 13;

}  // namespace Orvalin::TargetAccess::TargetDatabaseType
