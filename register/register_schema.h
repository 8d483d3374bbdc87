// The register's schema: version 1 as first released and the forward steps from each version to
// the next. A step is never edited once released; a change is a new step.
#pragma once

class TRegisterEngine;

int LatestRegisterSchema();

// Creates the schema in an empty database or migrates an older one, in one transaction. Before
// anything is written, a database that is neither empty nor a register of this program or an
// older one (another program's tables, a version without its tables, a newer version) is refused.
void BringSchemaUpToDate(TRegisterEngine& engine);

// The refusal of a database that holds another program's data.
[[noreturn]] void RefuseForeignDatabase();
