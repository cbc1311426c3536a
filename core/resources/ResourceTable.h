#pragma once

/** One compiled-in resource: its name, bytes and byte count. Tables are made
    at build time (cmake/CorvellaResources.cmake) and are constant-initialised,
    so they are usable before main and from any thread without set-up. */
struct ResourceEntry
{
    const char* name;
    const unsigned char* data;
    int size;
};

struct ResourceTable
{
    const ResourceEntry* entries;
    int numEntries;
};
