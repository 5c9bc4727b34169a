/*
 * The row trigger of the stand's widths (StandWidths.sql): refuses a row
 * whose varchar or char value takes more UTF-16 units than its column's
 * width, as SQL Server and the program count them, where PostgreSQL's own
 * type counts code points. One function serves every table: it reads the
 * widths from the table's own description, so that it is never out of date
 * and costs a session no compilation; a row whose texts' bytes all fit
 * (nearly every row) costs one length per text column.
 *
 * What it refuses, and how, is what the table's CHECKs of each column
 * would refuse: the first check in the order of the checks' names
 * ("kel_utf16_<column number>_<width>", as PostgreSQL orders a table's
 * CHECKs), with check_violation, naming the check as constraint, the
 * column, the table and its schema. A row that also has a null in a NOT
 * NULL column is left to PostgreSQL, which refuses that first. A char value
 * is counted as its text is, without its trailing blanks.
 *
 * kel_stand_utf16_fits counts as the trigger does, for the rows a table
 * holds when it is given its widths.
 *
 * Loaded by the stand's server from the stand's data folder (stand.sh). It
 * needs a UTF8 database, as every stand database is.
 */
#include "postgres.h"

#include "access/detoast.h"
#include "access/htup_details.h"
#include "access/tupdesc.h"
#include "catalog/pg_type.h"
#include "commands/trigger.h"
#include "fmgr.h"
#include "mb/pg_wchar.h"
#include "utils/rel.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

PG_MODULE_MAGIC;

PG_FUNCTION_INFO_V1(kel_stand_utf16_widths);
PG_FUNCTION_INFO_V1(kel_stand_utf16_fits);

/* A text column that has a width, and its check's name. */
typedef struct WidthCheck {
    int attnum;
    int width;
    char name[48];
} WidthCheck;

static int width_of(Form_pg_attribute attribute)
{
    if (attribute->attisdropped || attribute->atttypmod <= VARHDRSZ)
        return -1;
    if (attribute->atttypid != VARCHAROID && attribute->atttypid != BPCHAROID)
        return -1;
    return attribute->atttypmod - VARHDRSZ;
}

/* The bytes of the value as text: a char value without its trailing blanks. */
static int text_bytes(Datum value, Oid type, const char** data)
{
    struct varlena* plain = PG_DETOAST_DATUM_PACKED(value);
    const char* bytes = VARDATA_ANY(plain);
    int length = VARSIZE_ANY_EXHDR(plain);

    if (type == BPCHAROID)
        while (length > 0 && bytes[length - 1] == ' ')
            --length;
    *data = bytes;
    return length;
}

/* UTF-16 units of UTF-8 bytes: one for each character, and one more for
 * each character outside the Basic Multilingual Plane (its four bytes'
 * lead byte is 0xF0 or above). */
static int utf16_units(const char* data, int length)
{
    int units = 0;

    for (int i = 0; i < length; ++i) {
        const unsigned char byte = (unsigned char)data[i];
        if ((byte & 0xC0) != 0x80)
            ++units;
        if (byte >= 0xF0)
            ++units;
    }
    return units;
}

static void require_utf8(void)
{
    if (GetDatabaseEncoding() != PG_UTF8)
        ereport(ERROR, (errcode(ERRCODE_FEATURE_NOT_SUPPORTED),
                        errmsg("kel_stand_utf16_widths: the database's encoding is not UTF8")));
}

/* kel_stand_utf16_fits(value text, width integer): whether the text takes
 * no more UTF-16 units than the width, a null text always; the rows a table
 * holds when it is given its widths are checked with it. */
Datum kel_stand_utf16_fits(PG_FUNCTION_ARGS)
{
    const char* data;
    int bytes;

    if (PG_ARGISNULL(0))
        PG_RETURN_BOOL(true);
    if (PG_ARGISNULL(1))
        PG_RETURN_NULL();
    require_utf8();
    bytes = text_bytes(PG_GETARG_DATUM(0), TEXTOID, &data);
    PG_RETURN_BOOL(bytes <= PG_GETARG_INT32(1) || utf16_units(data, bytes) <= PG_GETARG_INT32(1));
}

static int by_name(const void* a, const void* b)
{
    return strcmp(((const WidthCheck*)a)->name, ((const WidthCheck*)b)->name);
}

/* Refuses the row for its first check, by name, whose text does not fit;
 * returns when every text fits. Reached only when some text's bytes exceed
 * its width. */
static void refuse_if_too_wide(Relation relation, HeapTuple row)
{
    TupleDesc description = RelationGetDescr(relation);
    WidthCheck* checks = palloc(sizeof(WidthCheck) * description->natts);
    int count = 0;

    for (int i = 0; i < description->natts; ++i) {
        Form_pg_attribute attribute = TupleDescAttr(description, i);
        const int width = width_of(attribute);
        if (width < 0)
            continue;
        checks[count].attnum = attribute->attnum;
        checks[count].width = width;
        snprintf(checks[count].name, sizeof checks[count].name, "kel_utf16_%d_%d", attribute->attnum, width);
        ++count;
    }
    qsort(checks, count, sizeof(WidthCheck), by_name);
    for (int i = 0; i < count; ++i) {
        Form_pg_attribute attribute = TupleDescAttr(description, checks[i].attnum - 1);
        bool isnull;
        const Datum value = heap_getattr(row, checks[i].attnum, description, &isnull);
        const char* data;
        int bytes;
        int units;

        if (isnull)
            continue;
        bytes = text_bytes(value, attribute->atttypid, &data);
        if (bytes <= checks[i].width)
            continue;
        units = utf16_units(data, bytes);
        if (units <= checks[i].width)
            continue;
        ereport(ERROR, (errcode(ERRCODE_CHECK_VIOLATION),
                        errmsg("new row for relation \"%s\" violates check constraint \"%s\"",
                               RelationGetRelationName(relation), checks[i].name),
                        errdetail("The value of %s takes %d UTF-16 units, more than its width of %d.",
                                  NameStr(attribute->attname), units, checks[i].width),
                        errtablecol(relation, checks[i].attnum), errtableconstraint(relation, checks[i].name)));
    }
    pfree(checks);
}

Datum kel_stand_utf16_widths(PG_FUNCTION_ARGS)
{
    TriggerData* trigger = (TriggerData*)fcinfo->context;
    Relation relation;
    TupleDesc description;
    HeapTuple row;
    bool overhang = false;

    if (!CALLED_AS_TRIGGER(fcinfo) || !TRIGGER_FIRED_BEFORE(trigger->tg_event) ||
        !TRIGGER_FIRED_FOR_ROW(trigger->tg_event) ||
        !(TRIGGER_FIRED_BY_INSERT(trigger->tg_event) || TRIGGER_FIRED_BY_UPDATE(trigger->tg_event)))
        ereport(ERROR, (errcode(ERRCODE_E_R_I_E_TRIGGER_PROTOCOL_VIOLATED),
                        errmsg("kel_stand_utf16_widths: a row trigger before an insert or an update only")));
    require_utf8();
    relation = trigger->tg_relation;
    description = RelationGetDescr(relation);
    row = TRIGGER_FIRED_BY_UPDATE(trigger->tg_event) ? trigger->tg_newtuple : trigger->tg_trigtuple;

    /* A UTF-8 text takes at least as many bytes as UTF-16 units, and a
     * char value at least as many as its text: a value whose stored bytes
     * fit needs no count. */
    for (int i = 0; i < description->natts && !overhang; ++i) {
        Form_pg_attribute attribute = TupleDescAttr(description, i);
        const int width = width_of(attribute);
        bool isnull;
        Datum value;
        const char* data;

        if (width < 0)
            continue;
        value = heap_getattr(row, attribute->attnum, description, &isnull);
        if (isnull || toast_raw_datum_size(value) - VARHDRSZ <= (Size)width)
            continue;
        overhang = text_bytes(value, attribute->atttypid, &data) > width;
    }
    if (!overhang)
        return PointerGetDatum(row);
    for (int i = 0; i < description->natts; ++i) {
        Form_pg_attribute attribute = TupleDescAttr(description, i);
        if (!attribute->attisdropped && attribute->attnotnull && heap_attisnull(row, attribute->attnum, description))
            return PointerGetDatum(row);
    }
    refuse_if_too_wide(relation, row);
    return PointerGetDatum(row);
}
