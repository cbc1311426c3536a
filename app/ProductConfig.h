#pragma once

/** Identity values of the product that are configuration rather than code:
    they name the maker's product and site, and change without touching the
    component that reports them. */
namespace productconfig
{
inline constexpr const char* bundleId = "com.vantoro.corvellapro";
/** The product's information page; empty until the maker publishes one. */
inline constexpr const char* infoUrl = "";
} // namespace productconfig
