// Every game behaviour that screen data can name, with its fields and its
// button actions. The engine's components are registered in
// src/platform/EngineTypes.cpp.

#include "app/GameTypes.h"

#include "devtools/DBTest.h"
#include "platform/EngineTypes.h"
#include "platform/TypeRegistry.h"

namespace ph {

void RegisterGameTypes() {
    RegisterEngineTypes();

    // [SECTION] Colouring scene

    // [SECTION] Camera

    // [SECTION] Guide

    // [SECTION] Developer tools
    TypeRegistry::Register<DBTest>("DBTest")
        .Action("CreateDataBase", &DBTest::CreateDataBase)
        .Action("CreateTable", &DBTest::CreateTable)
        .Action("InsertData", &DBTest::InsertData)
        .Action("UpdateData", &DBTest::UpdateData)
        .Action("DeleteData", &DBTest::DeleteData)
        .Action("DeleteAllData", &DBTest::DeleteAllData)
        .Action("FindData", &DBTest::FindData)
        .Action("SeleteData", &DBTest::SeleteData);
}

} // namespace ph
