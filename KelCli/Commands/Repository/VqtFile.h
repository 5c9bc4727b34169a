#pragma once
// The reader of the repository definition item files: SQL texts, each
// started by a token line ("_TABLE_ vq_meta") that gives its kind and name.
// Lines whose first non-blank character is "#" are comments wherever they
// stand; text before the first token line belongs to no item.
#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <iterator>
#include <optional>
#include <string>

namespace Orvalin::KelCli {

class VqtFile {
public:
    enum Kind : std::int32_t { Table = 0, View = 1, Sql = 2, Index = 3, Procedure = 4, ProcedureVql = 5 };

    // In kind order; a line is tried against them in this order.
    static constexpr std::array<const char*, 6> Tokens = {"_TABLE_", "_VIEW_",      "_SQL_",
                                                          "_INDEX_", "_PROCEDURE_", "_PROCEDVQL_"};
    static constexpr std::array<const char*, 6> KindNames = {"Table", "View",      "Sql",
                                                             "Index", "Procedure", "ProcedureVql"};

    struct Item {
        std::int32_t kind = Table;
        std::string name;
        // The body lines, each followed by "\n" (a carriage return before
        // the line feed stays part of its line).
        std::string text;
    };

    struct ScanResult {
        bool found = false;
        std::string token;
        std::string rest;
        std::string body;
    };

    // Reads up to the next token line; the lines before it form the body.
    // With `peek` the stream is left at the start of the token line.
    static ScanResult ReadToken(std::istream& stream, bool peek);
    // The token the line begins with (at its first character, any case).
    static std::optional<std::string> FindToken(const std::string& line);
    // "Unexpected token found" for no token of the list.
    static std::int32_t KindOfToken(const std::string& token);

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Item;
        using difference_type = std::ptrdiff_t;
        using pointer = Item*;
        using reference = Item&;

        // The end iterator.
        Iterator() = default;
        // From the beginning of the stream, on its first item; the stream is
        // not owned.
        explicit Iterator(std::istream* stream);

        Item& operator*();
        Item* operator->() { return &**this; }
        Iterator& operator++();
        bool operator==(const Iterator& other) const;

    private:
        bool Ended() const { return m_stream == nullptr || m_atEnd; }
        void Advance();

        std::istream* m_stream = nullptr;
        Item m_item;
        bool m_atEnd = false;
    };
};

}  // namespace Orvalin::KelCli
