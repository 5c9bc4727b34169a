#pragma once
// The text the benchmarks generate XML applications from, as the modelling
// product writes it: ASCII, lines ended by carriage return and line feed.
#include <string>

namespace Orvalin::Benchmarks {

// The header tags of an application of meta version 8610, its configuration
// (the SQL Server storage target location "dw_target" and the table type
// "Stage") and the opening of its objects.
inline std::string XmlApplicationHead(const std::string& identifier, const std::string& name,
                                      const std::string& description)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<deploy>\r\n\t<xml_version>3</xml_version>\r\n"
           "\t<content_identifier>" +
           identifier + "</content_identifier>\r\n\t<content_version>1</content_version>\r\n\t<content_name>" + name +
           "</content_name>\r\n\t<description>" + description +
           "</description>\r\n"
           "\t<meta_version>8610</meta_version>\r\n\t<configuration>\r\n\t\t<storage_target_locations>\r\n"
           "\t\t\t<storage_target_location name=\"dw_target\"><target_location_rdbms>SQL Server"
           "</target_location_rdbms><target_location_database>dw</target_location_database>"
           "<target_location_schema>dbo</target_location_schema></storage_target_location>\r\n"
           "\t\t</storage_target_locations>\r\n\t\t<table_types>\r\n\t\t\t<table_type name=\"Stage\" parent=\"Stage\">"
           "<internal_name>Stage</internal_name><internal_code>7</internal_code><internal_subtype_code>S"
           "</internal_subtype_code></table_type>\r\n\t\t</table_types>\r\n\t</configuration>\r\n\t<objects>\r\n";
}

// ASCII text as UTF-16 little-endian: each byte and a 0.
inline std::string AsciiToUtf16(const std::string& ascii)
{
    std::string bytes;
    bytes.reserve(ascii.size() * 2);
    for (const char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

}  // namespace Orvalin::Benchmarks
