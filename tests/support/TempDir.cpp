/*
 * Creates a uniquely named nuvik-test folder under the system's temporary path.
 */
#include "TempDir.h"

TempDir::TempDir() : m_dir(QDir::tempPath() + QStringLiteral("/nuvik-test-XXXXXX")) {}
