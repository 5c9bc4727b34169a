#pragma once
// A test fixture holding one connection to the SQLite data source of the unit
// tests, made afresh for every test, and the text of what a call throws.
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/tests/unit/SqliteDataSource.h"

namespace Orvalin::Dao::Testing {

class SqliteConnectionTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_environment = Rdbms::Environment::Create(10);
        m_connection = m_environment->Connect(SqliteDsn(), L"", L"", 1);
    }
    // The message of the exception the call throws; "no error" when none.
    static std::string ErrorOf(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no error";
    }

    std::shared_ptr<Rdbms::IEnvironment> m_environment;
    std::shared_ptr<Rdbms::IConnection> m_connection;
};

}  // namespace Orvalin::Dao::Testing
