/*
 * Keeps the page base and gives each transport operation an empty body, so a derived panel need
 * only override the ones it supports.
 */
#include "CPlaybackRecordBase.h"

CPlaybackRecordBase::CPlaybackRecordBase(int pageBase, QWidget *parent)
    : QWidget(parent)
    , m_wndBase(pageBase)
{ }

void CPlaybackRecordBase::onPlayOrPause(int) { }

void CPlaybackRecordBase::StopPlayback(int) { }

void CPlaybackRecordBase::onPreFrame(int) { }

void CPlaybackRecordBase::onNextFrame(int) { }

void CPlaybackRecordBase::onPlayRecord(int) { }

void CPlaybackRecordBase::onPlaybackFasted(int) { }

void CPlaybackRecordBase::onPlaybackSlowed(int) { }
