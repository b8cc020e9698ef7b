#pragma once

class CEntity;

// A new study of the patient takes the obstetric dating ("ob_info") of the
// patient's latest study of the past 365 days that has one, its age or due
// date worked out again at that study's time as its
// "ga_and_edd_derived_from" says. A study with its own "ob_info" keeps it.
// Nothing is saved; the caller saves the study.
void CarryForwardOBData(const CEntity& patient, CEntity& study);
