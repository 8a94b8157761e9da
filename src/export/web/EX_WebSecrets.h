#pragma once
// The upload clients' secrets (the developer key, the API key, the
// application secret) live in the desktop's secret store, never in the
// preference file. Each call waits for the store's answer.

#include <QString>

namespace EX_WebSecrets {

// The secret stored under key ("YouTubeDeveloperKey", ...); empty when
// there is none or the store cannot be reached (error says why).
QString Read(const QString& key, QString* error = nullptr);
// Stores value under key (an empty value removes it); false with error set
// when the store refused or cannot be reached.
bool Write(const QString& key, const QString& value, QString* error = nullptr);

} // namespace EX_WebSecrets
