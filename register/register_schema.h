// The register's schema: version 1 as first released and the forward steps from each version to
// the next. A step is never edited once released; a change is a new step.
#pragma once

class TRegisterEngine;

int LatestRegisterSchema();

// Creates the schema in an empty database or migrates an older one, in one transaction; a
// database written by a newer program is refused before anything is written.
void BringSchemaUpToDate(TRegisterEngine& engine);
