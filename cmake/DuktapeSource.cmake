# Duktape's single-file source as the project compiles it: the copy scripts/setup-deps keeps in
# ${HALIX_DUKTAPE_DIR}/src with the edits below, written to ${CMAKE_BINARY_DIR}/duktape/duktape.c.
# The library is built from it with the build's own flags, so that the sanitizer build checks the
# engine as well; the script fuzzer compiles the same copy.
#
# The edits:
#  - Native steps whose time grows with their input (string search, split and replace by a string,
#    the comparisons of a sort, concatenation and join weighted by their length, every property
#    read, write and test, which the loops of the array methods over a length of billions are made
#    of, and the characters of case conversion and URI coding) consult the engine's native check, as
#    its recursion does, every 256th time (or every 256 KB compared or copied): a script call stopped
#    by its deadline ends within a few milliseconds whatever native step it is in (EgaJsScript,
#    ScriptDeadline). A failed check also brings the executor's own check forward.
#  - Garbage collection is skipped while the native check fails, as it is while the engine forbids
#    it: a call past its deadline has its allocations refused (ScriptMemory), and the engine would
#    try a collection of the whole heap, up to ten, before giving up on each.
#  - The executor consults its execution-timeout check every 4k instructions instead of 256k.
#  - A number key converted to an array index is range-checked before the conversion, which for a
#    negative or huge number is undefined (fb[-1] = 5).
#
# Each anchor must occur exactly once: a Duktape whose source differs stops the configuration.

function(halix_edit_duktape_source text_var anchor replacement)
  string(FIND "${${text_var}}" "${anchor}" first)
  string(FIND "${${text_var}}" "${anchor}" last REVERSE)
  if(first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "Duktape's source at ${HALIX_DUKTAPE_SOURCE_ORIGINAL} does not hold exactly one "
                        "\"${anchor}\": it is not the version these edits were written for")
  endif()
  string(REPLACE "${anchor}" "${replacement}" edited "${${text_var}}")
  set(${text_var} "${edited}" PARENT_SCOPE)
endfunction()

set(HALIX_DUKTAPE_SOURCE_ORIGINAL "${HALIX_DUKTAPE_DIR}/src/duktape.c")
if(NOT EXISTS "${HALIX_DUKTAPE_SOURCE_ORIGINAL}")
  message(FATAL_ERROR "Duktape's source not found at ${HALIX_DUKTAPE_SOURCE_ORIGINAL} (run scripts/setup-deps)")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${HALIX_DUKTAPE_SOURCE_ORIGINAL}"
                                                                "${CMAKE_CURRENT_LIST_FILE}")
file(READ "${HALIX_DUKTAPE_SOURCE_ORIGINAL}" duktape_text)

# The counted check, defined once after the declaration of the native check: a step of `weight`
# (about a kilobyte of work each), the check once the steps since the last reach 256.
set(step_check [=[
static __thread duk_uint32_t duk__halix_native_steps;
#define DUK__HALIX_NATIVE_STEPS(thr, weight) do { \
		duk__halix_native_steps += (duk_uint32_t) (weight); \
		if (DUK_UNLIKELY(duk__halix_native_steps >= 256U)) { \
			duk__halix_native_steps = 0; \
			duk_native_stack_check((thr)); \
		} \
	} while (0)
#define DUK__HALIX_NATIVE_STEP(thr) DUK__HALIX_NATIVE_STEPS((thr), 1)
]=])
set(declaration "DUK_INTERNAL_DECL void duk_native_stack_check(duk_hthread *thr);\n")
halix_edit_duktape_source(duktape_text "${declaration}" "${declaration}${step_check}")

# A native check that fails also brings the executor's interrupt forward to the next instruction:
# a script that catches the RangeError then meets the execution-timeout check at once instead of
# up to 256k instructions later, which in a loop around a long native step is seconds.
halix_edit_duktape_source(duktape_text
  "	if (DUK_USE_NATIVE_STACK_CHECK() != 0) {\n		DUK_ERROR_RANGE(thr, DUK_STR_NATIVE_STACK_LIMIT);\n"
  "	if (DUK_USE_NATIVE_STACK_CHECK() != 0) {\n		thr->interrupt_counter = 0;\n		DUK_ERROR_RANGE(thr, DUK_STR_NATIVE_STACK_LIMIT);\n")

# The executor's own check every 4k instructions instead of 256k: an instruction may be costly (a
# throw builds an error with its traceback), and a loop that catches what it throws would pass the
# deadline by a second before the check. The check reads the steady clock only (ScriptDeadline).
halix_edit_duktape_source(duktape_text
  "#define DUK_HTHREAD_INTCTR_DEFAULT (256L * 1024L)\n"
  "#define DUK_HTHREAD_INTCTR_DEFAULT (4L * 1024L)\n")

# No collection past the deadline. The check's macro names the thread `thr`: here the heap's own.
halix_edit_duktape_source(duktape_text
  "		DUK_DD(DUK_DDPRINT(\"reject recursive mark-and-sweep\"));\n		DUK_STATS_INC(heap, stats_ms_skip_count);\n		return;\n	}\n"
  "		DUK_DD(DUK_DDPRINT(\"reject recursive mark-and-sweep\"));\n		DUK_STATS_INC(heap, stats_ms_skip_count);\n		return;\n	}\n	{\n		duk_hthread *thr = heap->heap_thread;\n		if (DUK_USE_NATIVE_STACK_CHECK() != 0) {\n			return;\n		}\n	}\n")

# String search (indexOf, lastIndexOf, includes): a candidate compares up to the needle's length.
halix_edit_duktape_source(duktape_text
  "		if ((t == firstbyte) && ((duk_size_t) (p_end - p) >= (duk_size_t) q_blen)) {\n			DUK_ASSERT(q_blen > 0);\n"
  "		if ((t == firstbyte) && ((duk_size_t) (p_end - p) >= (duk_size_t) q_blen)) {\n			DUK_ASSERT(q_blen > 0);\n			DUK__HALIX_NATIVE_STEPS(thr, 1 + (q_blen >> 10));\n")
# split by a string: every position compares up to the separator's length.
halix_edit_duktape_source(duktape_text
  "				DUK_ASSERT(q_blen > 0); /* no issues with empty memcmp() */\n"
  "				DUK_ASSERT(q_blen > 0); /* no issues with empty memcmp() */\n				DUK__HALIX_NATIVE_STEPS(thr, 1 + (q_blen >> 10));\n")
# replace by a string: likewise.
halix_edit_duktape_source(duktape_text
  "				DUK_ASSERT(p + q_blen <= DUK_HSTRING_GET_DATA(h_input) + DUK_HSTRING_GET_BYTELEN(h_input));\n				if (duk_memcmp((const void *) p, (const void *) q_start, (size_t) q_blen) == 0) {\n					duk_dup_0(thr);\n"
  "				DUK_ASSERT(p + q_blen <= DUK_HSTRING_GET_DATA(h_input) + DUK_HSTRING_GET_BYTELEN(h_input));\n				DUK__HALIX_NATIVE_STEPS(thr, 1 + (q_blen >> 10));\n				if (duk_memcmp((const void *) p, (const void *) q_start, (size_t) q_blen) == 0) {\n					duk_dup_0(thr);\n")
# Concatenation and join: a step of the result's length, before it is copied together.
halix_edit_duktape_source(duktape_text
  "total length %lu bytes\", (unsigned long) count, (unsigned long) len));\n"
  "total length %lu bytes\", (unsigned long) count, (unsigned long) len));\n	DUK__HALIX_NATIVE_STEPS(thr, 1 + (len >> 10));\n")
# Case conversion and URI coding: a step per character. Both loops throw already on malformed text.
halix_edit_duktape_source(duktape_text
  "			/* Ensure space for maximum multi-character result; estimate is overkill. */\n"
  "			DUK__HALIX_NATIVE_STEP(thr);\n			/* Ensure space for maximum multi-character result; estimate is overkill. */\n")
halix_edit_duktape_source(duktape_text
  "	while (tfm_ctx->p < tfm_ctx->p_end) {\n"
  "	while (tfm_ctx->p < tfm_ctx->p_end) {\n		DUK__HALIX_NATIVE_STEP(thr);\n")
# Function entries: sort's comparison, property read, write, test.
foreach(entry
    "DUK_LOCAL duk_small_int_t duk__array_sort_compare(duk_hthread *thr, duk_int_t idx1, duk_int_t idx2) {\n"
    "DUK_INTERNAL duk_bool_t duk_hobject_getprop(duk_hthread *thr, duk_tval *tv_obj, duk_tval *tv_key) {\n"
    "duk_hobject_putprop(duk_hthread *thr, duk_tval *tv_obj, duk_tval *tv_key, duk_tval *tv_val, duk_bool_t throw_flag) {\n"
    "DUK_INTERNAL duk_bool_t duk_hobject_hasprop(duk_hthread *thr, duk_tval *tv_obj, duk_tval *tv_key) {\n")
  halix_edit_duktape_source(duktape_text "${entry}" "${entry}	DUK__HALIX_NATIVE_STEP(thr);\n")
endforeach()

# A number outside 0..2^32-1 (or NaN) is no array index; converting it to 32 bits is undefined.
halix_edit_duktape_source(duktape_text
  "	dbl = DUK_TVAL_GET_NUMBER(tv);\n	idx = (duk_uint32_t) dbl;\n"
  "	dbl = DUK_TVAL_GET_NUMBER(tv);\n	if (!(dbl >= 0.0 && dbl <= 4294967295.0)) {\n		return DUK__NO_ARRAY_INDEX;\n	}\n	idx = (duk_uint32_t) dbl;\n")

set(HALIX_DUKTAPE_SOURCE "${CMAKE_BINARY_DIR}/duktape/duktape.c")
# Copied over only when it changed, so that a new configuration does not rebuild the engine.
file(WRITE "${CMAKE_BINARY_DIR}/duktape/duktape.c.new" "${duktape_text}")
configure_file("${CMAKE_BINARY_DIR}/duktape/duktape.c.new" "${HALIX_DUKTAPE_SOURCE}" COPYONLY)
