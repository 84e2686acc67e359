/* How refdll's public headers mark the library's exports. Plain C89. */
#ifndef REFDLL_API_EXPORT_H
#define REFDLL_API_EXPORT_H

#if defined(_WIN32)
#if defined(REFDLL_BUILDING) && defined(_MSC_VER)
#define REFDLL_EXPORT __declspec(dllexport)
#elif defined(REFDLL_BUILDING)
/* MinGW exports through a module definition made from the table, which names
 * the decorated exports as MSVC does. */
#define REFDLL_EXPORT
#else
#define REFDLL_EXPORT __declspec(dllimport)
#endif
#else
#define REFDLL_EXPORT __attribute__((visibility("default")))
#endif

/* One per refrigerant name; made by refdll_load, valid until the process ends. */
#ifndef REFDLL_HANDLE_DECLARED
#define REFDLL_HANDLE_DECLARED
typedef struct refdll_handle refdll_handle;
#endif

#endif /* REFDLL_API_EXPORT_H */
