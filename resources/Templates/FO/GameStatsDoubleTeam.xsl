<?xml version="1.0" encoding="UTF-8"?>
<!-- Box score of a double-team game: one A4 page per team, each with the
     game's heading. -->
<xsl:stylesheet version="1.0"
                xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:fo="http://www.w3.org/1999/XSL/Format">
  <xsl:include href="GameStatsParts.xsl"/>
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/">
    <fo:root>
      <xsl:call-template name="layout"/>
      <xsl:call-template name="team-page">
        <xsl:with-param name="side" select="$team"/>
      </xsl:call-template>
      <xsl:call-template name="team-page">
        <xsl:with-param name="side" select="$opponents"/>
      </xsl:call-template>
    </fo:root>
  </xsl:template>
</xsl:stylesheet>
