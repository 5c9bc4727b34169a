// Writes deployment applications for each repository form from one source:
//
//   KelApplicationGenerator <source folder> <output folder> <meta version file>
//   KelApplicationGenerator --supplied <application folder> <output folder>
//                           <meta version file> <number>...
//
// Every application file of the source folder (".vqt" and ".xml"; UTF-8
// text, any line ends) is written into
// <output folder>/<form>/ under the same name, once for each repository form
// (SqlServer, Oracle, Teradata, Db2) as UTF-16 little-endian text with the
// byte-order mark and CR LF line ends, as the modelling product writes
// applications, and once more into <output folder>/SqlServerAnsi/ as 8-bit
// (Windows-1252) text for SQL Server. On the way its markers are replaced:
//
//   @META_VERSION@            the repository's meta version (the version file)
//   @FORM_LETTER@             S, O, T or D
//   @PRODUCT_VERSION_TEXT@    the product version, "8.6.1.0"
//   @PRODUCT_VERSION@         the same as ten digits, "8006001000"
//   @NEXT_KEY:<table>@        the form's expression of a new key of the
//   @CURRENT_KEY:<table>@     repository table (vq_obj_object or
//                             vq_source_mapping_tab), or of the key just made
//   @NULL_KEY@                the form's text of a key the repository makes
//   @NOW@                     the form's current date and time
//   @APP_NUMBER@              the application number (--supplied only)
//
// and a line that begins "@IF:<letters>@" is written, without the marker,
// only for the forms of those letters.
//
// With --supplied, the folder holds one application of the program, named
// after the folder, as files "app_<kind>.vqt"; each is written for each
// number given (SQLT SQL Server, VQLT Oracle, TERT Teradata, DB2T Db2) as
// <output folder>/app_<kind>_<number>_<application>.vqt, in the Unicode form
// of that RDBMS.
//
// An unknown marker, a missing file or a failed write ends the program with
// a message and exit code 1.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "Deployment/DeploymentMetaRepo.h"

namespace {

namespace fs = std::filesystem;
using Orvalin::SourceMapping::IDeploymentMetaRepo;
using Orvalin::SourceMapping::KeySequence;

constexpr const char* ProductVersionText = "8.6.1.0";
constexpr const char* ProductVersionDigits = "8006001000";

struct Form {
    const char* folder;
    const char* letter;
    std::int32_t rdbmsType;
    bool unicode;
    const char* now;
    const char* number;  // of the supplied applications
};

constexpr Form Forms[] = {
    {"SqlServer", "S", 2, true, "GETDATE()", "SQLT"},        {"Oracle", "O", 5, true, "SYSDATE", "VQLT"},
    {"Teradata", "T", 4, true, "CURRENT_TIMESTAMP", "TERT"}, {"Db2", "D", 3, true, "CURRENT TIMESTAMP", "DB2T"},
    {"SqlServerAnsi", "S", 2, false, "GETDATE()", ""},
};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("Unable to read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const KeySequence& SequenceOf(const std::string& table)
{
    if (table == "vq_obj_object")
        return Orvalin::SourceMapping::ObjObjectKeySequence;
    if (table == "vq_source_mapping_tab")
        return Orvalin::SourceMapping::SourceMappingTabKeySequence;
    throw std::runtime_error("No key expression for the table " + table);
}

// Drops the lines of other forms and the markers of those kept.
std::string SelectFormLines(const std::string& text, const Form& form)
{
    static const std::string conditional = "@IF:";
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(at, end - at);
        at = end;
        if (line.rfind(conditional, 0) == 0) {
            const std::size_t close = line.find('@', conditional.size());
            if (close == std::string::npos)
                throw std::runtime_error("A line condition is not closed: " + line.substr(0, 40));
            const std::string letters = line.substr(conditional.size(), close - conditional.size());
            if (letters.find(form.letter) == std::string::npos)
                continue;
            line.erase(0, close + 1);
        }
        out += line;
    }
    return out;
}

std::string Expand(const std::string& source, const Form& form, const std::string& metaVersion,
                   const IDeploymentMetaRepo& dialect, const std::string& number = {})
{
    const std::string text = SelectFormLines(source, form);
    std::string out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t open = text.find('@', at);
        if (open == std::string::npos) {
            out.append(text, at, std::string::npos);
            return out;
        }
        const std::size_t close = text.find('@', open + 1);
        if (close == std::string::npos)
            throw std::runtime_error("A marker is not closed: " + text.substr(open, 40));
        out.append(text, at, open - at);
        const std::string marker = text.substr(open + 1, close - open - 1);
        const auto wide = [](const std::wstring& value) { return Orvalin::Utf16ToUtf8(value); };
        if (marker == "META_VERSION")
            out += metaVersion;
        else if (marker == "FORM_LETTER")
            out += form.letter;
        else if (marker == "PRODUCT_VERSION_TEXT")
            out += ProductVersionText;
        else if (marker == "PRODUCT_VERSION")
            out += ProductVersionDigits;
        else if (marker == "NOW")
            out += form.now;
        else if (marker == "APP_NUMBER" && !number.empty())
            out += number;
        else if (marker == "NULL_KEY")
            out += wide(dialect.NullKeyLiteral());
        else if (marker.rfind("NEXT_KEY:", 0) == 0)
            out += wide(dialect.NextTokenReplacement(SequenceOf(marker.substr(9))));
        else if (marker.rfind("CURRENT_KEY:", 0) == 0)
            out += wide(dialect.CurrentTokenReplacement(SequenceOf(marker.substr(12))));
        else
            throw std::runtime_error("Unknown marker @" + marker + "@");
        at = close + 1;
    }
}

// CR LF line ends, then the form's encoding.
std::string Encode(const std::string& utf8, bool unicode)
{
    std::wstring text;
    for (const wchar_t c : Orvalin::Utf8ToUtf16(utf8)) {
        if (c == L'\r')
            continue;
        if (c == L'\n')
            text += L'\r';
        text += c;
    }
    std::string bytes;
    if (!unicode) {
        for (const wchar_t c : text)
            bytes += c < 0x100 ? static_cast<char>(c) : '?';
        return bytes;
    }
    bytes = "\xFF\xFE";
    for (const char16_t unit : Orvalin::ToUtf16Units(text)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::string ReadMetaVersion(const fs::path& versionFile)
{
    std::string metaVersion = ReadAll(versionFile);
    while (!metaVersion.empty() &&
           (metaVersion.back() == '\n' || metaVersion.back() == '\r' || metaVersion.back() == ' '))
        metaVersion.pop_back();
    return metaVersion;
}

void Write(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush())
        throw std::runtime_error("Unable to write " + path.string());
}

void Generate(const fs::path& source, const fs::path& output, const fs::path& versionFile)
{
    const std::string metaVersion = ReadMetaVersion(versionFile);
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(source))
        if (entry.is_regular_file() && (entry.path().extension() == ".vqt" || entry.path().extension() == ".xml"))
            files.push_back(entry.path());
    for (const Form& form : Forms) {
        const auto dialect = Orvalin::SourceMapping::CreateDeploymentMetaRepo(form.rdbmsType);
        const fs::path folder = output / form.folder;
        fs::create_directories(folder);
        for (const fs::path& file : files)
            Write(folder / file.filename(), Encode(Expand(ReadAll(file), form, metaVersion, *dialect), form.unicode));
    }
}

const Form& FormOfNumber(const std::string& number)
{
    for (const Form& form : Forms)
        if (form.unicode && number == form.number)
            return form;
    throw std::runtime_error("No repository RDBMS has the application number " + number);
}

void GenerateSupplied(const fs::path& source, const fs::path& output, const fs::path& versionFile,
                      const std::vector<std::string>& numbers)
{
    const std::string metaVersion = ReadMetaVersion(versionFile);
    const std::string name = source.filename().string();
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
        const std::string file = entry.path().filename().string();
        if (entry.is_regular_file() && file.rfind("app_", 0) == 0 && entry.path().extension() == ".vqt")
            files.push_back(entry.path());
    }
    if (files.empty())
        throw std::runtime_error("The application folder " + source.string() + " holds no application file");
    fs::create_directories(output);
    for (const std::string& number : numbers) {
        const Form& form = FormOfNumber(number);
        const auto dialect = Orvalin::SourceMapping::CreateDeploymentMetaRepo(form.rdbmsType);
        for (const fs::path& file : files) {
            const std::string kind = file.stem().string();  // "app_<kind>"
            Write(output / (kind + "_" + number + "_" + name + ".vqt"),
                  Encode(Expand(ReadAll(file), form, metaVersion, *dialect, number), true));
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const bool supplied = argc > 1 && std::string(argv[1]) == "--supplied";
    if (supplied ? argc < 6 : argc != 4) {
        std::cerr << "usage: KelApplicationGenerator <source folder> <output folder> <meta version file>\n"
                     "       KelApplicationGenerator --supplied <application folder> <output folder> "
                     "<meta version file> <number>...\n";
        return 1;
    }
    try {
        if (supplied)
            GenerateSupplied(argv[2], argv[3], argv[4], std::vector<std::string>(argv + 5, argv + argc));
        else
            Generate(argv[1], argv[2], argv[3]);
    } catch (const std::exception& error) {
        std::cerr << "KelApplicationGenerator: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
