#pragma once

/** Identity values of the product that are configuration rather than code:
    they name the maker's product and site, and change without touching the
    component that reports them. */
namespace productconfig
{
inline constexpr const char* bundleId = "com.vantoro.corvellapro";
/** The maker's server that takes crash reports (scheme and host, https); empty
    until the maker runs it, and while empty no report is ever offered. */
inline constexpr const char* crashReportBaseUrl = "";
/** The product's information page; empty until the maker publishes one. */
inline constexpr const char* infoUrl = "";
/** The maker's products page; empty until the maker publishes one (the button then opens nothing). */
inline constexpr const char* productsUrl = "";
/** Base addresses of the online services. Each is empty until the maker runs
    the service: an empty address switches its feature off, and the feature
    then starts no thread and contacts nothing. Addresses must be https. */
/** The news list and its items. */
inline constexpr const char* newsUrl = "";
/** The notification list and its pictures. */
inline constexpr const char* notificationsUrl = "";
/** The newsletter sign-up form's target. */
inline constexpr const char* newsletterUrl = "";
/** The share pop-over's "Social" rows: the maker's social-network page, its
    newsletter sign-up page and its support mail address; each row is offered
    only once its address is set. */
inline constexpr const char* socialPageUrl = "";
inline constexpr const char* newsletterPageUrl = "";
inline constexpr const char* supportEmail = "";
} // namespace productconfig

namespace productconfig
{
/** The file names of the maker's programs that "Send To..." may start, separated
    by ';'. Only these, found in the program-files folder's "Vantoro Software"
    folder, are ever offered; empty until the maker ships another program here. */
inline constexpr const char* sendToAppNames = "";
/** The index of the maker's recommended applications (https); the share panel
    loads it when set. Empty: no load, no thread. */
inline constexpr const char* recommendedAppsUrl = "";
} // namespace productconfig
