/*
 * Keeps the connection values in one object beside the environment that connections are made
 * through. The interface offers the values alone, and the concrete class adds access to the
 * environment. Nothing here connects or checks the values; they are stored and handed back as
 * given.
 */
#pragma once
// The settings a metadata repository is reached with (data source, login,
// architecture, table prefixes and statement terminator), with an environment
// of their own.
#include "RdbmsLib/Environment.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Orvalin::Rdbms {

// The virtual destructor lets an implementation be destroyed through a pointer to this interface.
class IRepositorySettings {
public:
    virtual ~IRepositorySettings() = default;
    virtual int RdbmsType() const = 0;
    virtual const std::wstring& Dsn() const = 0;
    virtual const std::wstring& UserName() const = 0;
    virtual const std::wstring& Password() const = 0;
    virtual int Architecture() const = 0;
    virtual const std::wstring& TablePrefix() const = 0;
    virtual const std::wstring& SecondPrefix() const = 0;
    virtual const std::wstring& StatementTerminator() const = 0;
};

class RepositorySettings : public IRepositorySettings {
public:
    // Each object constructed here asks for an environment of its own with the given pool
    // capacity, even when the other values equal those of an existing object.
    RepositorySettings(int rdbmsType, std::wstring dsn, std::wstring userName, std::wstring password,
                       std::wstring tablePrefix, std::wstring secondPrefix, std::wstring statementTerminator,
                       int architecture, std::uint64_t poolCapacity);

    int RdbmsType() const override { return m_rdbmsType; }
    const std::wstring& Dsn() const override { return m_dsn; }
    const std::wstring& UserName() const override { return m_userName; }
    const std::wstring& Password() const override { return m_password; }
    int Architecture() const override { return m_architecture; }
    const std::wstring& TablePrefix() const override { return m_tablePrefix; }
    const std::wstring& SecondPrefix() const override { return m_secondPrefix; }
    const std::wstring& StatementTerminator() const override { return m_statementTerminator; }

    // Returns a reference to the member; copy the pointer if the environment must outlive these
    // settings.
    const std::shared_ptr<Environment>& GetEnvironment() const noexcept { return m_environment; }

private:
    // Shared ownership: a copy of the settings refers to the same environment instead of creating
    // another.
    std::shared_ptr<Environment> m_environment;
    int m_rdbmsType;
    std::wstring m_dsn;
    std::wstring m_userName;
    std::wstring m_password;
    std::wstring m_tablePrefix;
    std::wstring m_secondPrefix;
    std::wstring m_statementTerminator;
    int m_architecture;
};

}  // namespace Orvalin::Rdbms
