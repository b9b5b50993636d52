#pragma once
// What the filter parser needs of the dataset it filters. The in-memory table implements it; the
// parser resolves each field name once per field layout and then reads values of the row that the
// table is evaluating, straight from its storage (no copy of the row per evaluation).
#include <cstdint>
#include <string>

#include "platform/Variant.h"

namespace client {

class IFilterDataSet {
 public:
  virtual ~IFilterDataSet() = default;

  // True while the dataset is open (a new filter text then refreshes it).
  virtual bool FilterDataSetActive() const = 0;
  // Re-reads the dataset so that a new filter takes effect.
  virtual void FilterDataSetRefresh() = 0;

  // Changes whenever the dataset's fields are created, freed or rebound, so that the parser knows
  // when the indexes it resolved are stale.
  virtual uint64_t FilterFieldsGeneration() const = 0;
  // Index of the field with that name (case-insensitive). A name the dataset lacks raises the
  // dataset's own field-not-found error.
  virtual int FilterFieldIndex(const std::string& name) const = 0;
  // True for text and memo fields: their empty text reads as Null in a filter.
  virtual bool FilterFieldIsText(int index) const = 0;
  // The field's value in the row under evaluation: Null when the field is null, else the value
  // (text UTF-8, dates and times as date-times, Booleans, numbers).
  virtual platform::Variant FilterFieldValue(int index) const = 0;
  // The same for a field of whole numbers or dates that holds a value in the row: its number (a
  // date-time as its day count), as FilterFieldValue would give it, without a variant. False
  // sends the filter to FilterFieldValue: a null, another type, or a dataset without the shortcut.
  virtual bool FilterFieldNumber(int index, double& value) const {
    (void)index;
    (void)value;
    return false;
  }
};

}  // namespace client
