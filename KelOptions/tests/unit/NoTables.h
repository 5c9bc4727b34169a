#pragma once
// The options' data access for tests that reach no table: every getter
// answers none.
#include "KelOptions/IDataAccessLayer.h"

namespace Orvalin::Testing {

class NoOptionTables : public KelOptions::IDataAccessLayer {
public:
#define KEL_OPTIONS_NO_TABLE(kind) \
    std::shared_ptr<Dao::I##kind> Get##kind(const std::shared_ptr<Rdbms::IStatement>&) override \
    { \
        return nullptr; \
    }
    KEL_OPTIONS_DAO_GETTERS(KEL_OPTIONS_NO_TABLE)
#undef KEL_OPTIONS_NO_TABLE
};

}  // namespace Orvalin::Testing
