<?xml version="1.0" encoding="UTF-8"?>
<!-- The game statistics page of a game scouted for both teams: a box score per team. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:include href="GameStatsCommon.xsl"/>
  <xsl:template match="/">
    <xsl:call-template name="page">
      <xsl:with-param name="doubleTeam" select="true()"/>
    </xsl:call-template>
  </xsl:template>
</xsl:stylesheet>
