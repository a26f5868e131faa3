#include "entries.h"

#include <vector>

#include "read_arguments.h"
#include "service/explanation_steps.h"
#include "virtual_table.h"

namespace monrd_sqlite {
namespace {

// The columns; the hidden ones are the arguments, in the order a call gives them.
enum Column { kStep, kStage, kItem, kContent, kHex, kStatus, kAmount, kFormat, kLocale, kOptions, kColumns };

struct ExplainCursor : RowCursor {
    static constexpr const char *kSchema =
        "CREATE TABLE x(step INTEGER, stage TEXT, item TEXT, content TEXT, hex TEXT, status INTEGER, "
        "amount HIDDEN, format HIDDEN, locale HIDDEN, options HIDDEN)";

    std::vector<monrd::service::ExplanationStep> steps;

    // The plan's number is the set of arguments given, one bit per hidden column; the amount
    // and the format are needed.
    static int best_index(sqlite3_vtab *table, sqlite3_index_info *info) noexcept
    {
        int given[kColumns] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
        for (int i = 0; i < info->nConstraint; ++i) {
            const auto &c = info->aConstraint[i];
            if (c.iColumn < kAmount || c.op != SQLITE_INDEX_CONSTRAINT_EQ)
                continue;
            if (!c.usable)
                return SQLITE_CONSTRAINT;  // another plan gives it
            given[c.iColumn] = i;
        }
        if (given[kAmount] < 0 || given[kFormat] < 0)
            return table_error(table, "monread_explain needs an amount and an input format: "
                                      "monread_explain(amount, format[, locale[, options]])");
        int plan = 0, argument = 0;
        for (int column = kAmount; column < kColumns; ++column)
            if (given[column] >= 0) {
                plan |= 1 << (column - kAmount);
                info->aConstraintUsage[given[column]] = {++argument, 1};  // and SQLite need not check it
            }
        info->idxNum = plan;
        info->estimatedCost = 10;
        return SQLITE_OK;
    }

    void filter(int plan, int, sqlite3_value **argv)
    {
        steps.clear();
        sqlite3_value *given[kColumns - kAmount] = {};
        for (int column = 0, argument = 0; column < kColumns - kAmount; ++column)
            if (plan & (1 << column))
                given[column] = argv[argument++];
        std::optional<std::string_view> amount = text_argument(given[0]);
        if (!amount)
            return;  // a NULL amount: nothing is read
        ReadSetup setup = resolve_read(nullptr, given[1], given[2], given[3]);
        const monrd::Runtime &rt = runtime();
        steps = monrd::service::explanation_steps(rt.explain(*setup.format, *amount, *setup.locale, setup.options),
                                                  *setup.format, *setup.locale, rt.encoding());
    }
    std::size_t rows() const { return steps.size(); }

    void column(sqlite3_context *call, int n) const
    {
        const monrd::service::ExplanationStep &step = steps[row];
        // Bytes that are no UTF-8 are no SQLite text: NULL, and the hex column shows them.
        auto text = [call](std::string_view t) { monrd::service::is_utf8(t) ? result_text(call, t) : sqlite3_result_null(call); };
        switch (n) {
        case kStep: return sqlite3_result_int64(call, static_cast<sqlite3_int64>(row) + 1);
        case kStage: return text(step.stage);
        case kItem: return text(step.item);
        case kContent: return step.has_content ? text(step.content) : sqlite3_result_null(call);
        case kHex: return step.content_is_bytes ? text(monrd::service::hex_bytes(step.content)) : sqlite3_result_null(call);
        case kStatus: return step.has_status ? sqlite3_result_int(call, step.status) : sqlite3_result_null(call);
        }
    }
};

}  // namespace

const sqlite3_module &explain_table = eponymous_table<ExplainCursor>;

}  // namespace monrd_sqlite
