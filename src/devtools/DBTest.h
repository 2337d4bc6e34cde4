#pragma once
// Developer console of the SQL access layer, on its own database Test.db with
// the sample table Role. Drawn in the immediate-mode GUI pass: eight buttons,
// each running one database action, then three labels with the row last found.

#include "database/DbAccess.h"
#include "platform/core/Behaviour.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ph {

// The console's access to its database. A copy of the console does not take it:
// the copy opens its own on its first action.
struct DBTestAccess {
    // Field and operation names are fixed by the game's design; do not rename.
    std::string appDBPath;        // data directory + "/Test.db"
    std::unique_ptr<DbAccess> db; // access object of the current action
};

class DBTest : public Behaviour, public NotCloned<DBTestAccess> {
    // Field and operation names are fixed by the game's design; do not rename.
    PH_COMPONENT(DBTest)
public:
    void OnGui() override;

    // The button actions, as the captions name them.
    void CreateDataBase();
    void CreateTable();
    void InsertData();
    void UpdateData();
    void DeleteData();
    void DeleteAllData();
    void FindData();
    void SeleteData();

    // The three labels as they read now.
    std::string NameLabel() const;
    std::string AgeLabel() const;
    std::string ExpLabel() const;
    // "error: <action> failed: <why>", drawn after the three labels while the
    // last action failed.
    std::string ErrorLabel() const;

    std::optional<std::string> names; // none before the first find
    std::int32_t age = 0;             // = 0 before the first find
    float exp = 0;                    // = 0 before the first find
    std::string lastError;            // why the last action failed; "" when it did not

private:
    void Run(const char* caption, void (DBTest::*action)());
    // A label of the GUI pass written into label_, whose capacity it reuses.
    const std::string& Compose(const char* prefix, std::string_view value);
    std::string label_;
};

} // namespace ph
