// When a holder's waiting writes go: before a statement that names one of
// their tables, in any case and with any schema, and before any statement
// once they have waited long enough; never for what the holder sends itself
// or while nothing waits.
#include "OdbcClientLib/HeldWrites.h"

#include <sqlext.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace Orvalin::VqOdbc {
namespace {

void Before(const std::u16string& text)
{
    SendHeldWritesBefore(reinterpret_cast<const SQLWCHAR*>(text.c_str()), SQL_NTS);
}

// Holds one write of its table at a time and counts what it sends; what it
// sends names the table again, which must not send it twice.
class CountingHolder : public WriteHolder {
public:
    void Hold(const std::wstring& table) { NoteHeldWrite(table); }
    int sent = 0;

protected:
    void SendHeld() override
    {
        ++sent;
        Before(u"UPDATE vq_fact_tab SET ft_dbcreated_dt = CURRENT_TIMESTAMP");
    }
};

TEST(HeldWrites, AStatementNamingAHeldTableSendsTheWritesFirst)
{
    struct Case {
        std::u16string text;
        bool sends;
    };
    const Case cases[] = {
        {u"SELECT ft_build_key FROM kel.VQ_FACT_TAB WHERE ft_obj_key = 4", true},
        {u"UPDATE vq_fact_tab SET ft_build_key = 1", true},
        {u"SELECT ih_index_key FROM vq_index_header", true},
        {u"SELECT fc_col_name FROM vq_fact_col WHERE fc_obj_key = 4", false},
        {u"CREATE TABLE sales.fact_tab (a int)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        CountingHolder holder;
        holder.Hold(L"DW.vq_fact_tab");
        holder.Hold(L"vq_index_header");
        Before(c.text);
        EXPECT_EQ(holder.sent, c.sends ? 1 : 0);
        // Nothing waits any more: the same text sends nothing.
        holder.SendNow();
        Before(c.text);
        EXPECT_EQ(holder.sent, 1);
    }
}

TEST(HeldWrites, AnyStatementSendsWritesThatWaitedTheLongestWait)
{
    CountingHolder holder;
    holder.Hold(L"vq_fact_tab");
    Before(u"CREATE TABLE sales.fact_one (a int)");
    EXPECT_EQ(holder.sent, 0);
    std::this_thread::sleep_for(WriteHolder::MostWait + std::chrono::milliseconds(50));
    Before(u"CREATE TABLE sales.fact_two (a int)");
    EXPECT_EQ(holder.sent, 1);
}

TEST(HeldWrites, AHolderActsForItsOwnThreadOnly)
{
    CountingHolder holder;
    holder.Hold(L"vq_fact_tab");
    std::thread([] { Before(u"SELECT 1 FROM vq_fact_tab"); }).join();
    EXPECT_EQ(holder.sent, 0);
    Before(u"SELECT 1 FROM vq_fact_tab");
    EXPECT_EQ(holder.sent, 1);
}

}  // namespace
}  // namespace Orvalin::VqOdbc
