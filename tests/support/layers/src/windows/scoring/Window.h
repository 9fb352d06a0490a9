#pragma once

// A window of the scoring layer, for the include check's own test.
struct Window {};
