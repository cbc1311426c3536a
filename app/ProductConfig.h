#pragma once

/** Identity values of the product that are configuration rather than code:
    they name the maker's product and site, and change without touching the
    component that reports them. */
namespace productconfig
{
inline constexpr const char* bundleId = "com.vantoro.corvellapro";
/** The product's information page; empty until the maker publishes one. */
inline constexpr const char* infoUrl = "";
/** The maker's products page; empty until the maker publishes one (the button then opens nothing). */
inline constexpr const char* productsUrl = "";
} // namespace productconfig

namespace productconfig
{
/** The file names of the maker's programs that "Send To..." may start, separated
    by ';'. Only these, found in the program-files folder's "Vantoro Software"
    folder, are ever offered; empty until the maker ships another program here. */
inline constexpr const char* sendToAppNames = "";
} // namespace productconfig
