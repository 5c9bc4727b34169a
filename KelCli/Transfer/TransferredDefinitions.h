#pragma once
// The definitions a transfer file holds, and the file's JSON form: one
// document {"definitions":[...],"fileFormat":1} on one line, members of every
// object in ascending order of name.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "KelCli/Transfer/TransferFramework.h"

namespace Orvalin::ExtendedProperty {

struct TransferredDefinition {
    std::wstring variableName;
    std::wstring displayName;
    std::wstring description;
    bool masked = false;
    // vq_ext_prop_scope ids, in order.
    std::vector<std::int32_t> scopes;

    bool operator==(const TransferredDefinition&) const = default;
};

}  // namespace Orvalin::ExtendedProperty

namespace Orvalin::HostScriptLang {

struct TransferredDefinition {
    std::wstring name;
    std::wstring description;
    std::wstring fileExtension;
    std::wstring command;

    bool operator==(const TransferredDefinition&) const = default;
};

}  // namespace Orvalin::HostScriptLang

namespace Orvalin::KelCli {

// The definitions of a transfer file. Empty when the file has no line or no
// definition. A document that is not JSON, lacks a member ("Key not found")
// or holds a value of the wrong type fails with the JSON library's text as a
// std::runtime_error; a "fileFormat" other than 1 with "Unhandled file
// format: <n>".
template <typename T>
class TransferFileReader : public ITransferReader<T> {
public:
    TransferFileReader(IFileReader& file, const std::atomic<bool>& cancelFlag) : m_file(file), m_cancelFlag(cancelFlag)
    {}
    TransferResult<T> Read() override;

private:
    IFileReader& m_file;
    const std::atomic<bool>& m_cancelFlag;
};

// Writes the definitions as one compact document on one line.
template <typename T>
class TransferFileWriter : public ITransferWriter<T> {
public:
    TransferFileWriter(IFileWriter& file, const std::atomic<bool>& cancelFlag) : m_file(file), m_cancelFlag(cancelFlag)
    {}
    bool Write(const std::shared_ptr<Dao::IRowSet<T>>& rows) override;

private:
    IFileWriter& m_file;
    const std::atomic<bool>& m_cancelFlag;
};

extern template class TransferFileReader<ExtendedProperty::TransferredDefinition>;
extern template class TransferFileReader<HostScriptLang::TransferredDefinition>;
extern template class TransferFileWriter<ExtendedProperty::TransferredDefinition>;
extern template class TransferFileWriter<HostScriptLang::TransferredDefinition>;

}  // namespace Orvalin::KelCli
